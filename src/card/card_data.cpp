/*
 * Reads and writes the card data exchanged with the card back-ends. It splits a swipe track into
 * number, name and expiry, maps a card number to a type number and that type to a payment slot,
 * and maps status numbers and address-check letters to messages. It also formats the quoted
 * comma-separated request and settlement lines, parses the quoted answer line, resolves the
 * exchange folder under the program folder, and masks and zeroes card numbers. The functions share
 * no state apart from reading gSettings.
 */
#include "card/card_data.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "common/fields.h"
#include "common/numbers.h"
#include "config/settings.h"

namespace tarvo::card {

// The track needs two '^' separators, or every field stays empty. For example,
// "%B1234567890^SMITH/J^abcd…" gives number "1234567890", name "SMITH/J" and expiry "abcd". On the
// gateway back-end a four-character expiry has its two pairs swapped, giving "cdab".
SwipeFields ParseSwipe(std::string_view track, CardBackend backend) {
    SwipeFields f;
    const std::size_t p1 = track.find('^');
    if (p1 == std::string_view::npos) return f;
    const std::size_t p2 = track.find('^', p1 + 1);
    if (p2 == std::string_view::npos) return f;
    // The start sentinel and the format code are skipped unread.
    if (p1 > 2) f.number = std::string(track.substr(2, p1 - 2));
    f.name = std::string(track.substr(p1 + 1, p2 - p1 - 1));
    // Apostrophes in the name become spaces.
    std::replace(f.name.begin(), f.name.end(), '\'', ' ');
    // substr takes at most four characters, so a short tail gives a shorter expiry, and the
    // gateway swap is then skipped.
    f.expiry = std::string(track.substr(p2 + 1, 4));
    if (backend == CardBackend::Gateway && f.expiry.size() == 4)
        f.expiry = f.expiry.substr(2, 2) + f.expiry.substr(0, 2);
    return f;
}

// Numbers of four digits or fewer give 0. Otherwise the tests run in order and the first match
// wins; for example, "4111…" gives 4, and "3000…" gives 7 before the "35" test is reached.
int CardType_Find(std::string_view n) {
    if (n.size() <= 4) return 0;
    auto starts = [&](std::string_view p) { return n.substr(0, p.size()) == p; };
    if (starts("4")) return 4;
    if (starts("5")) return 5;
    if (starts("37") || starts("34")) return 6;
    if (starts("36") || starts("38") || starts("3000")) return 7;
    if (starts("35") || starts("3083")) return 11;
    if (starts("6011")) return 9;
    return 0;
}

// Returns the first payment type from 1 to 22 whose CardType, read through Num_Val, equals type.
// Type 0, or no match, gives 0.
int CardTender_Find(int type) {
    if (type == 0) return 0;
    for (int i = 1; i <= 22; ++i)
        if (Num_Val(gSettings.PaymentTypes[static_cast<std::size_t>(i)].CardType) == type) return i;
    return 0;
}

// The message table: one row per status number, its message on the
// exchange files, the terminal and the gateway. The rows name what each
// number is on each back-end (card/card_status.h).
std::string StatusMessage(CardStatus status, CardBackend backend) {
    // An unknown back-end gets an empty message. Otherwise pick chooses a message by back-end:
    // exchange files, then terminal, else gateway.
    if (backend == CardBackend::Unknown) return "";
    const bool files = backend == CardBackend::ExchangeFiles;
    auto pick = [&](Message onFiles, Message terminal, Message gateway) {
        return Msg(files ? onFiles : backend == CardBackend::Terminal ? terminal : gateway);
    };
    switch (CardStatus_Number(status)) {
    case 0:  // Approved
        // Status 0 gives the success message except on the exchange files.
        return files ? Msg(Message::UnknownCreditCardRelatedError) : Msg(Message::SuccessfullyProcessed);
    case 1:  // FileStatus::RequestNotWritten, TerminalStatus::Declined
        return pick(Message::CanNotOpenTemporaryRequestFile, Message::Declined254,
                    Message::FailedResponseNotForSentRequest);
    case 2:  // FileStatus::RequestNotRenamed, TerminalStatus::NoReply, GatewayStatus::Declined
        return pick(Message::CanNotRenameTemporaryRequestFile, Message::NoResponseFromTerminal, Message::Declined254);
    case 3:  // FileStatus::AnswerNotOpened, TerminalStatus::NotThisRequest, GatewayStatus::EmptyReply
        return pick(Message::ErrorCanNotOpenResponseFile, Message::FailedResponseNotForSentRequest,
                    Message::FailedResponseNotForSentRequest);
    // The same message on every back-end.
    case 4: return Msg(Message::ErrorCreditOperationTimedOut);  // TimedOut
    case 5:                                                     // FileStatus::AnswerEmpty, GatewayStatus::Failed
        return pick(Message::ErrorResponseFileIsEmpty, Message::FailedApprovalCodeAndNumberNotDetected,
                    Message::UnknownCreditCardRelatedError);
    case 6:  // NoCardNumber
        return pick(Message::ErrorUnableToDecodeCardInformation, Message::FailedInvalidCreditCardNumber,
                    Message::UnknownCreditCardRelatedError);
    case 7:  // UnknownCardType
        return pick(Message::ErrorUnableToIdentifyCreditCard, Message::ErrorUnableToIdentifyCreditCard,
                    Message::UnknownCreditCardRelatedError);
    case 8:  // NoPaymentType
        return pick(Message::CardNotConfiguredAsValidFormOfPayment, Message::CardNotConfiguredAsValidFormOfPayment,
                    Message::UnknownCreditCardRelatedError);
    case 9:  // SecondCard
        return pick(Message::MultipleCreditCardsNotAllowed, Message::MultipleCreditCardsNotAllowed,
                    Message::UnknownCreditCardRelatedError);
    case 10:  // SettlementTimedOut
        return pick(Message::SettlementTimedOut, Message::SettlementTimedOut, Message::UnknownCreditCardRelatedError);
    case 11:  // FileStatus::Refused
        return pick(Message::SettlementFailed, Message::SettlementFailed, Message::UnknownCreditCardRelatedError);
    case 14:  // TerminalStatus::Cancelled
        return pick(Message::UnknownCreditCardRelatedError, Message::FailedCancelled,
                    Message::UnknownCreditCardRelatedError);
    // Covers 12, 13 and any number outside the rows above.
    default: return Msg(Message::UnknownCreditCardRelatedError);  // NotReached among them
    }
}

std::string AvsMessage(char letter) {
    // W and Z share a message, as do X and Y. Any letter not listed gives an empty string.
    switch (letter) {
    case 'A': return Msg(Message::AddressFineZipIsNot);
    case 'E': return Msg(Message::IneligibleTransaction);
    case 'G': return Msg(Message::AddressInfoUnavailable);
    case 'N': return Msg(Message::NeitherAddressNorZipMatches);
    case 'R': return Msg(Message::SystemUnavailable);
    case 'S': return Msg(Message::CardTypeNotSupported);
    case 'U': return Msg(Message::AddressInfoUnavailableForNow);
    case 'W':
    case 'Z': return Msg(Message::ZipMatchesAddressDoesNot);
    case 'X':
    case 'Y': return Msg(Message::AddressAndZipMatch);
    default: return "";
    }
}

// For example, "\"Y090509\"" gives letter 'Y' and text "Y090509" (everything from the first
// character up to the next quote). The text is seven characters long, so avs stays unset; it is
// taken as the text's last character only when the text has eight or more. shown is the line with
// one leading and one trailing quote removed.
Answer Answer_Parse(const std::string& line) {
    Answer a;
    a.line = line;
    if (line.size() >= 2) a.letter = line[1];
    const std::size_t close = line.size() >= 2 ? line.find('"', 1) : std::string::npos;
    if (close != std::string::npos) a.text = line.substr(1, close - 1);
    if (a.text.size() >= 8) a.avs = a.text.back();
    a.shown = line;
    if (!a.shown.empty() && a.shown.front() == '"') a.shown.erase(0, 1);
    if (!a.shown.empty() && a.shown.back() == '"') a.shown.pop_back();
    return a;
}

namespace {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }
// Cuts to n characters first and then trims, so the result can be shorter than n.
std::string Cut(const std::string& s, std::size_t n) { return Trim(s.substr(0, n)); }

}  // namespace

std::string RequestLine(const RequestFields& r) {
    // A negative amount is written as its absolute value; the C3 code, not the sign, marks a
    // refund.
    const Money amount = r.amount < Money() ? -r.amount : r.amount;
    std::string expiry = r.expiry;
    // The track, without its first character, follows the expiry in the same quoted field.
    if (!r.track.empty()) expiry += r.track.substr(1);
    std::string line = Quoted(r.refund ? "C3" : "C1") + "," + Quoted(Cut(r.cashier, 32)) + "," + Quoted("") + "," +
                       Quoted(r.number) + "," + Quoted(expiry) + "," + Quoted(amount.Format("#####0.00"));
    // Zeroes the local copy of the expiry and track; the line itself still holds them.
    Wipe(expiry);
    // The address and zip are added only when withAddress is set, cut to 32 and 9 characters.
    if (r.withAddress) line += "," + Quoted(Cut(r.address, 32)) + "," + Quoted(Cut(r.zip, 9));
    return line + "\r\n";
}

std::string SettlementLine() { return "\"ST\"\r\n"; }

// two writes the last two digits of v. For example, hour 14 and minute 5 give "\"Y140514\"\r\n".
std::string SimulatedAnswer(int hour, int minute) {
    auto two = [](int v) {
        return std::string(1, static_cast<char>('0' + v / 10 % 10)) + static_cast<char>('0' + v % 10);
    };
    return "\"Y" + two(hour) + two(minute) + two(hour) + "\"\r\n";
}

// An empty value means the default folder name. A path starting with '/' is returned as given.
// Otherwise backslashes become '/', a drive letter is dropped, and leading and trailing slashes
// are stripped. For example, "C:\Cards\" becomes programFolder + "/Cards", and "\" alone becomes
// programFolder itself.
std::string ExchangeFolder_Resolve(const std::string& programFolder, const std::string& folder) {
    std::string f = Trim(folder);
    if (f.empty()) f = "ICVerify";
    if (f[0] == '/') return f;
    std::replace(f.begin(), f.end(), '\\', '/');
    if (f.size() >= 2 && f[1] == ':' && std::isalpha(static_cast<unsigned char>(f[0]))) f.erase(0, 2);
    while (!f.empty() && f[0] == '/') f.erase(0, 1);
    while (!f.empty() && f.back() == '/') f.pop_back();
    if (f.empty()) return programFolder;
    return programFolder + "/" + f;
}

std::string Masked(const std::string& number) {
    // For example, "123456" becomes "XX3456", and "1234" becomes "XXXX".
    if (number.size() <= 4) return std::string(number.size(), 'X');
    return std::string(number.size() - 4, 'X') + number.substr(number.size() - 4);
}

void Wipe(std::string& s) {
    // The writes go through a volatile pointer so the compiler cannot drop them as dead stores
    // before clear.
    volatile char* p = s.data();
    for (std::size_t i = 0; i < s.size(); ++i) p[i] = 0;
    s.clear();
    s.shrink_to_fit();
}

}  // namespace tarvo::card
