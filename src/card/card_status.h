// The card statuses each back-end has of its own, besides the ones every
// back-end shares (data/card_status.h). A number is named once per
// back-end: the same number in two of these is two different outcomes.
#pragma once
#include "data/card_status.h"

namespace tarvo::card {

// The card-authorisation program's exchange files.
struct FileStatus {
    static constexpr CardStatus RequestNotWritten{1};  // the request not written, or the exchange not usable
    static constexpr CardStatus RequestNotRenamed{2};  // the request written but not handed over
    static constexpr CardStatus AnswerNotOpened{3};    // the answer there but never opened
    static constexpr CardStatus AnswerEmpty{5};        // the answer empty or never read
    static constexpr CardStatus Refused{11};           // the program declined the charge or failed the batch close
};

// The card terminal on the store's network.
struct TerminalStatus {
    static constexpr CardStatus Declined{1};
    static constexpr CardStatus NoReply{2};         // an empty reply
    static constexpr CardStatus NotThisRequest{3};  // a reply for another invoice or register, or none readable
    static constexpr CardStatus Cancelled{14};      // cancelled on the terminal
};

// The card gateway on the Internet.
struct GatewayStatus {
    static constexpr CardStatus Declined{2};    // response code 2 or 3
    static constexpr CardStatus EmptyReply{3};  // a reply without a response code
    static constexpr CardStatus Failed{5};      // any other reply, the gateway not reached, or no usable address
};

// The batch close of the terminal and the gateway on the settlement server.
struct SettlementStatus {
    static constexpr CardStatus NotStarted{2};      // the server's first reply did not start it
    static constexpr CardStatus UpdateTimedOut{3};  // a status request had no answer in time
    static constexpr CardStatus Failed{5};          // the server reported an error
};

}  // namespace tarvo::card
