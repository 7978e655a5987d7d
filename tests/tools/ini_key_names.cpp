// Compiled by ini_key_check.sh, never linked: a reader of Tarvo.ini names
// its value from the one list of keys, and a name not on it does not compile.
#include <string>

#include "platform/identity_store.h"

std::string ReadSome(const tarvo::IdentityStore& store) {
#ifdef TARVO_KEY_NOT_IN_THE_LIST
    return store.Get("FtpHots");
#else
    return store.Get("FtpHost") + store.Get("ftpuser") + store.Get("Shop9Domain") + store.Get("DepositAgency3");
#endif
}
