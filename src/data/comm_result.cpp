/*
 * Turns how a session ended into the cashier's message: the message table, in the settings'
 * language, for NoLogin and the Internet cases; fixed French or English text for SendFailed and
 * NotRun.
 */
#include "data/comm_result.h"

#include "config/settings.h"

namespace tarvo {

std::string CommResult_Message(CommResult result) {
    switch (result) {
    case CommResult::NoLogin: return Msg(Message::UnableToConnectToQZServer);
    case CommResult::SendFailed:
        // The literal is split so the hex escape stops before the next letter, which would
        // otherwise be read as more hex digits.
        return TextLanguage(gSettings) == 2 ? "Envoi au Serveur \xC9"
                                              "chou\xE9 - Voir le Journal"
                                            : "Sending to the Server Failed - See Log";
    case CommResult::NotRun:
        return TextLanguage(gSettings) == 2 ? "Communication avec le Serveur en Cours, Veuillez Patienter"
                                            : "Communicating with the Server, Please Wait";
    case CommResult::Done:
    // Done reaches the same message as NoInternet.
    case CommResult::NoInternet: break;
    }
    return Msg(Message::InternetConnectionIsNotAvailable);
}

}  // namespace tarvo
