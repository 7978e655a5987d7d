#include "data/comm_result.h"

#include "config/settings.h"

namespace tarvo {

std::string CommResult_Message(std::int16_t result) {
    switch (result) {
    case 2: return Msg(Message::UnableToConnectToQZServer);
    case 3:
        return TextLanguage(gSettings) == 2 ? "Envoi au Serveur \xC9"
                                              "chou\xE9 - Voir le Journal"
                                            : "Sending to the Server Failed - See Log";
    default: return Msg(Message::InternetConnectionIsNotAvailable);
    }
}

}  // namespace tarvo
