// Why a session reached no back office, in words a store's IT person can act
// on (the start-up's box shows it under its own text).
#pragma once
#include <string>

#include "platform/ftp_client.h"

namespace tarvo {

// `online`: the Internet check answered; `login`: how the FTP login ended;
// `tls`: the account asks for TLS (FtpTls=1). Empty when the login succeeded.
std::string ConnectionFailure_Reason(bool online, const FtpResult& login, bool tls);

}  // namespace tarvo
