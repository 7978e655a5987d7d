// How a card charge or a batch close ended: the status the card payments
// keep as the last one and show the message of. The statuses below mean the
// same on every back-end; each back-end has statuses of its own besides
// (card/card_status.h), and there one number means different things on
// different back-ends (1 is a request file not written for the exchange
// files, a decline for the terminal). The message shown is looked up by the
// number and the back-end; the program log writes the number.
#pragma once
#include <cstdint>

namespace tarvo {

enum class CardStatus : std::int16_t {
    Approved = 0,             // the charge approved, or the batch closed
    TimedOut = 4,             // no answer within the wait (setting 141)
    NoCardNumber = 6,         // a swiped track that holds no card number
    UnknownCardType = 7,      // a card number of no known card type
    NoPaymentType = 8,        // no payment type takes the card
    SecondCard = 9,           // the sale has a card payment already
    SettlementTimedOut = 10,  // the batch close did not end within its wait
    NotReached = 12,          // the terminal or the settlement server not reached, or no usable address for it
};

// The number the log writes and the message table is read by.
constexpr int CardStatus_Number(CardStatus status) { return static_cast<int>(status); }

}  // namespace tarvo
