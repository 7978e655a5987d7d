/*
 * Charges a card and closes the card batch through one of three back-ends. Exchange files in a
 * shared folder are guarded by a lock, and a 2-second timer polls for the answer. A card terminal
 * takes a GET and a gateway takes an HTTPS POST; both run on the background runner, and each reply
 * callback is matched to its request by an exchange number. operation_ allows one card operation
 * at a time. request_, tenderIndex_ and tenderSlot_ carry the card from Card_ParseSwipe and
 * Card_TypeFind through Card_Charge to the approval or the removal of its tender. lastMasked_ and
 * lastAmount_ let a late answer be tied to its card. A note file written before each network
 * charge lets the next start report a charge that was never answered. The network batch close
 * starts the job on the server, then polls every 10 seconds until a receipt, an error or its
 * limit.
 */
#include "card/card_payments.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "backoffice/backoffice_request.h"
#include "card/card_data.h"
#include "card/card_status.h"
#include "card/gateway_exchange.h"
#include "card/settlement_report.h"
#include "card/terminal_discovery.h"
#include "card/terminal_exchange.h"
#include "common/fields.h"
#include "common/numbers.h"
#include "config/constants.h"
#include "config/settings.h"
#include "data/comm_state.h"
#include "data/data_state.h"
#include "data/log.h"
#include "data/transaction_files.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "kernel/service_stand_ins.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "sale/sale.h"
#include "sale/sale_shown.h"
#include "sale/sale_start.h"
#include "sale/sale_state.h"
#include "sale/tenders.h"
#include "screen/controls.h"
#include "screen/entry_box.h"
#include "screen/messages.h"
#include "screen/panels.h"

namespace tarvo {

namespace {

// The credit timer period. Each tick adds 2 to ticks_, so ticks_ counts seconds against
// timeoutRun_.
constexpr int kTickMs = 2000;
// Added only to the terminal's HTTP time-out. A reply arriving up to 5 s after the ticks ended the
// wait still reaches Terminal_LateReply and is logged.
constexpr long kLateAnswerGraceMs = 5000;
// The gateway test without an answer: both what came back and what it means.
constexpr const char* kGatewaySilentText =
    "ERROR: Received empty message in response to test. Payment gateway is not responding.";
// What the cashier is told when the terminal may have charged the customer
// without the register knowing.
constexpr const char* kCheckTerminalText = "Check the Terminal Before Charging Again";
// Leads the running-time line while a terminal charge waits, in place of the usual processing
// message.
constexpr const char* kTerminalWaitText = "Swipe Card at Dejavoo & Follow Instructions";

void Log(const std::string& text) { ProgramLog().Write(1, text); }

// The exchange-file back-end changes several paths: no auth code is appended to an approval, a
// stale answer check is made, and the batch close allows 3 seconds per card payment instead of 1.
bool FileBackend() { return gSettings.gCardBackend == CardBackend::ExchangeFiles; }

// The status of a request the exchange files did not take.
CardStatus WriteStatus(card::ExchangeFiles::Write written) {
    // Called only when the write did not hand the request over. A request that could not be
    // renamed gets its own status, and every other failure counts as not written.
    return written == card::ExchangeFiles::Write::NotRenamed ? card::FileStatus::RequestNotRenamed
                                                             : card::FileStatus::RequestNotWritten;
}

std::string CashierName() {
    const auto i = static_cast<std::size_t>(gReg.gCashierIndex);
    // Index 0, a negative index or one past the table gives an empty name, so the request line
    // then carries an empty cashier field.
    if (gReg.gCashierIndex < 1 || i >= gData.CashierTable.size()) return "";
    return gData.CashierTable[i].CashierName;
}

// "Card program busy" in the terminal's language: another register sharing
// the card program's folder has a request under way.
std::string BusyText() {
    // Language 2 gets the French wording, any other the English. The literal is split right after
    // each "\xE9" because a C++ hex escape would otherwise swallow the following hex-digit
    // letters, such as the 'e' of "essayez", into one escape.
    return TextLanguage(gSettings) == 2 ? "Programme de Cartes Occup\xE9, R\xE9"
                                          "essayez"
                                        : "Card Program Busy, Please Try Again";
}

// atStart picks the prefix for an answer found at program start, as opposed to one that came after
// its wait ended in this run.
std::string LateText(bool atStart) {
    if (TextLanguage(gSettings) == 2)
        return atStart ? "R\xE9ponse de carte d'une session pr\xE9"
                         "c\xE9"
                         "dente: "
                       : "R\xE9ponse de carte arriv\xE9"
                         "e en retard: ";
    return atStart ? "Card Answer Left by the Last Run: " : "Late Card Answer: ";
}

std::string LeftRequestText() {
    return TextLanguage(gSettings) == 2 ? "Demande de carte sans r\xE9ponse d'une session pr\xE9"
                                          "c\xE9"
                                          "dente, v\xE9rifiez le programme de cartes"
                                        : "Unanswered Card Request Left by the Last Run, Check the Card Program";
}

std::string LeftChargeText() {
    return TextLanguage(gSettings) == 2 ? "Paiement par carte sans r\xE9ponse d'une session pr\xE9"
                                          "c\xE9"
                                          "dente, v\xE9rifiez le terminal"
                                        : "Unanswered Card Charge Left by the Last Run, Check the Terminal";
}

// The first IPv4 address of an interface that is up and not loopback.
std::string InterfaceAddress() {
    // An empty result comes back when getifaddrs fails or no interface qualifies. The loop stops
    // at the first address inet_ntop converts, and the list is freed on every path once it was
    // obtained.
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return "";
    std::string found;
    for (ifaddrs* i = list; i && found.empty(); i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP) ||
            (i->ifa_flags & IFF_LOOPBACK))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) found = text;
    }
    ::freeifaddrs(list);
    return found;
}

}  // namespace

// The function itself is stored, not its result, so TerminalInfo_Show and Terminal_Find read the
// address as it is when they run.
CardPayments::CardPayments() : ownAddress_(InterfaceAddress) {}

// The swipe may still be held if the object ends between a swipe and its charge.
CardPayments::~CardPayments() { card::Wipe(track_); }

// ---- card data ---------------------------------------------------------------------------

SwipedCard CardPayments::Card_ParseSwipe(const std::string& track) {
    // The track is kept here for the charge; the caller wipes its own copy.
    card::Wipe(track_);
    // The previous track is wiped before it is replaced, so only one swipe is ever held.
    track_ = track;
    const card::SwipeFields f = card::ParseSwipe(track_, gSettings.gCardBackend);
    // An unusable swipe is wiped at once: no number means there is nothing to charge.
    if (f.number.empty()) card::Wipe(track_);
    return SwipedCard{f.number, f.name, f.expiry};
}

CardStatus CardPayments::Card_TypeFind(const std::string& number) {
    // tenderIndex_ is zeroed first, so a card that fails here never charges under the payment type
    // of an earlier card.
    tenderIndex_ = 0;
    type_ = card::CardType_Find(number);
    if (type_ == 0) return CardStatus::UnknownCardType;
    tenderIndex_ = card::CardTender_Find(type_);
    if (tenderIndex_ == 0) {
        // type_ is reset as well, so a brand without a payment type leaves no half-found card.
        // Example: a brand code no payment type 1..22 lists gives NoPaymentType, with type_ and
        // tenderIndex_ both 0.
        type_ = 0;
        return CardStatus::NoPaymentType;
    }
    return CardStatus::Approved;
}

void CardPayments::Outcome_Show(CardStatus status) {
    // status_ is kept for the batch-close report and later checks, and the message goes to the
    // screen.
    status_ = status;
    Credit_Card_Display_Response(status);
}

void CardPayments::Credit_Card_Display_Response(CardStatus status) {
    std::string text = card::StatusMessage(status, gSettings.gCardBackend);
    // On the terminal and the gateway, the approval message ends with the authorisation code. A
    // terminal decline adds the terminal's own message after a space.
    if (!FileBackend() && status == CardStatus::Approved) text += authCode_;
    if (gSettings.gCardBackend == CardBackend::Terminal && status == card::TerminalStatus::Declined)
        text += " " + message_;
    MessageLine_Show(text, 15);
}

// ---- the exchange ------------------------------------------------------------------------

bool CardPayments::Exchange_Begin() {
    // The folder is resolved on every request, so a changed setting takes effect at the next
    // charge. The previous files_ object is replaced here.
    const std::string folder = card::ExchangeFolder_Resolve(Reg().programFolder, gSettings.gCardExchangeFolder);
    files_ = std::make_unique<card::ExchangeFiles>(folder + "/Request");
    std::string error;
    // Busy means another register holds the folder and the cashier may retry. Failed means the
    // lock could not be made at all and is shown as a request not written.
    switch (files_->Lock_Take(error)) {
    case card::ExchangeFiles::Lock::Taken: break;
    case card::ExchangeFiles::Lock::Busy:
        Log("Card request not sent: another register's request is under way in " + files_->Folder());
        MessageLine_Show(BusyText(), 15);
        return false;
    case card::ExchangeFiles::Lock::Failed:
        Log("Card request not sent: " + error);
        Outcome_Show(card::FileStatus::RequestNotWritten);
        return false;
    }
    // An answer there now belongs to an earlier request: reported, then cleared.
    if (files_->Answer_Present()) {
        std::string line;
        const bool read = files_->Answer_Read(line) == card::ExchangeFiles::Read::Line;
        if (!read || !files_->Remove(".ANS")) {
            Log("Card request not sent: the answer file " + files_->Path(".ANS") + " cannot be read or removed");
            files_->Lock_Release();
            Outcome_Show(card::FileStatus::RequestNotWritten);
            return false;
        }
        LateAnswer_Report(line, false);
        files_->Lock_Release();
        return false;
    }
    return true;
}

void CardPayments::LateAnswer_Report(const std::string& line, bool atStart) {
    const card::Answer a = card::Answer_Parse(line);
    // An answer with no letter is logged as "none".
    const std::string letter = a.letter ? std::string(1, a.letter) : std::string("none");
    // The card and amount are copied before lastMasked_ is cleared below, so the screen text can
    // still name them. At start they belong to no request of this run.
    const std::string masked = atStart ? std::string() : lastMasked_;
    const Money amount = lastAmount_;
    std::string about = "for an earlier request";
    // A card request takes precedence in the wording. A batch close is named only when no masked
    // card is pending, and otherwise the generic "earlier request" stays.
    if (!atStart && !lastMasked_.empty())
        about = "for card " + lastMasked_ + ", amount " + lastAmount_.Format("#####0.00");
    else if (!atStart && lastWasSettlement_)
        about = "for the batch close";
    Log(std::string(atStart ? "Card answer left by the last run " : "Card answer arrived late ") + about +
        ", approval letter " + letter + (a.Approved() ? " (approved: check whether the customer was charged)" : ""));
    // Cleared so a second late answer is not also tied to this card.
    lastMasked_.clear();
    if (atStart) return;  // the start shows it in a box of its own
    // The cashier sees it and confirms with Enter before anything else.
    std::string shown = LateText(false) + a.text;
    if (!masked.empty()) shown += " " + masked + " " + amount.Format("#####0.00");
    // The answer goes into the greeting caption and the message line, and the entry box is emptied
    // for the Enter that closes it.
    Screen().SetCaption(kGreeting, shown);
    MessageLine_Show(shown, 0);
    Screen().SetText(kEntryBox, "");
    Prompt().MessageWithEnterToEnd_Show();
}

void CardPayments::Card_Load() {
    // The handlers capture this, so the object must outlive both timers.
    Reg().timers->SetHandler(TimerId::Credit, [this] { Credit_Timer_Timer(); });
    Reg().timers->SetHandler(TimerId::Settlement, [this] { Settlement_Timer_Timer(); });
    // A charge the last run sent and never saw answered: the customer may
    // have been charged for a sale that was never saved.
    std::string left;
    // A whole note means a terminal or gateway charge was sent and its wait never ended in that
    // run. It is cleared before the box shows, so the next start does not report it again.
    if (ReadWholeFile(InFlightPath(), left)) {
        Log("Card charge unanswered in the last run: " + Trim(left) + "; check whether the customer was charged");
        InFlight_Clear();
        Forms().MessageBox_Show(LeftChargeText());
    } else {
        // A note cut before it was whole: its charge never left.
        RemoveWithTemporary(InFlightPath());
    }
    // Only an enabled exchange-file back-end has a folder to check.
    if (!FileBackend() || !gSettings.gCardEnabled) return;
    const std::string folder = card::ExchangeFolder_Resolve(Reg().programFolder, gSettings.gCardExchangeFolder);
    card::ExchangeFiles files(folder + "/Request");
    std::string error;
    // A request under way from another register sharing the folder is theirs.
    if (files.Lock_Take(error) != card::ExchangeFiles::Lock::Taken) return;
    // Each thing left is shown, one box after the other.
    std::vector<std::string> shown;
    // A request file left behind is removed so the card program does not act on a request whose
    // sale no longer exists.
    if (FileExists(files.Path(".REQ")) || FileExists(files.Path(".TMP"))) {
        Log("Card request left by the last run (it ended while waiting for the card program): removed; check "
            "with the card program whether the customer was charged for a sale never saved");
        files.Remove(".REQ");
        files.Remove(".TMP");
        shown.push_back(LeftRequestText());
    }
    if (files.Answer_Present()) {
        std::string line;
        // An answer that cannot be read or removed is only logged; it is not shown.
        if (files.Answer_Read(line) == card::ExchangeFiles::Read::Line && files.Remove(".ANS")) {
            const card::Answer a = card::Answer_Parse(line);
            LateAnswer_Report(line, true);
            shown.push_back(LateText(true) + a.text);
        } else {
            Log("Card answer file " + files.Path(".ANS") + " left by the last run cannot be read or removed");
        }
    }
    // Boxes come only after every check, in the order found: the left request first, then the left
    // answer.
    for (const std::string& text : shown) Forms().MessageBox_Show(text);
}

// The invoice number the sale will most likely be saved under, kept as the
// one sent with this card.
std::string CardPayments::NextInvoice_Keep() {
    // The invoice file is opened to read the last record number and closed again. The next number,
    // padded to seven characters, goes with the charge and is kept in invoiceSent_ so the
    // terminal's reply can be matched to it.
    Open_FileInvoice();
    std::string invoice = std::to_string(gData.gLastInvoiceRecord + 1);
    gData.invoiceLines.Close();
    gData.invoices.Close();
    Str_PadZero(invoice, 7);
    invoiceSent_ = invoice;
    return invoice;
}

// The card tender goes in first, for the amount confirmed; false (and the
// log says so, after `why`) when the sale did not take it.
bool CardPayments::CardTender_Add(const std::string& why) {
    // The amount is made positive (a refund's negative amount is entered as its size) and put in
    // the entry box as if typed. The card payment type tenderIndex_ then takes it.
    const CardRequest& c = request_;
    const SaleState& s = ChargeSale().State();
    const int before = s.paymentCount;
    const Money amount = c.gCardAmount < Money() ? -c.gCardAmount : c.gCardAmount;
    Screen().SetText(kEntryBox, amount.TextDisplay());
    Payment_Process(ChargeSale(), tenderIndex_);
    // Success is judged by the payment count rising by exactly one. Example: 2 payments before and
    // 3 after make tenderSlot_ 3, the slot that ApproveCard fills and Tender_Remove takes out.
    if (s.paymentCount != before + 1) {
        Log(why + ": the card tender of " + amount.Format("#####0.00") + " could not be added");
        return false;
    }
    tenderSlot_ = s.paymentCount;
    return true;
}

// ---- the charge --------------------------------------------------------------------------

void CardPayments::Card_Charge(Sale& sale, const CardRequest& request) {
    if (gSettings.gCardBackend != CardBackend::Terminal && gSettings.gCardBackend != CardBackend::Gateway &&
        !FileBackend()) {
        CardStandIn().Card_Charge(sale, request);
        return;
    }
    // A charge under way keeps its own request.
    if (operation_ != Operation::None) return;
    request_ = request;
    // The tender and the answer work on the sale handed, however long the
    // answer takes.
    sale_ = &sale;
    if (gSettings.gCardBackend == CardBackend::Terminal) {
        Terminal_Charge();
        return;
    }
    if (gSettings.gCardBackend == CardBackend::Gateway) {
        Gateway_Charge();
        return;
    }
    CardRequest& c = request_;
    // Every way out below gives the entry box back, empty, for the next scan.
    if (tenderIndex_ == 0) {
        Outcome_Show(CardStatus::NoPaymentType);
        card::Wipe(track_);
        EntryBox_Reset();
        return;
    }
    // Exchange_Begin shows its own outcome and has already let the lock go on every failure.
    if (!Exchange_Begin()) {
        card::Wipe(track_);
        EntryBox_Reset();
        return;
    }
    // The tender goes in before the request is written, so an approval only has to fill it. Each
    // failure from here on lets the lock go.
    if (!CardTender_Add("Card request not sent")) {
        files_->Lock_Release();
        card::Wipe(track_);
        EntryBox_Reset();
        return;
    }

    card::RequestFields r;
    // A sale whose total is below zero is sent as a refund.
    r.refund = ChargeSale().State().total < Money();
    r.cashier = CashierName();
    r.number = c.gCardNumber;
    r.expiry = c.gCardExpiry;
    // Only a swiped card sends its track, and a keyed card sends the address fields instead when
    // address checks are on.
    if (c.gCardEntry == CardEntry::Swiped) r.track = track_;
    r.amount = c.gCardAmount;
    r.withAddress = c.gCardEntry == CardEntry::Keyed && gSettings.gCardAvs;
    if (r.withAddress) {
        // The address is cut to 32 characters and the zip to 9 and kept in request_, so the
        // approval records exactly what was sent.
        c.gCardAddress = Trim(c.gCardAddress.substr(0, 32));
        c.gCardZip = Trim(c.gCardZip.substr(0, 9));
        r.address = c.gCardAddress;
        r.zip = c.gCardZip;
    }
    std::string line = card::RequestLine(r);
    // Every copy holding the track is wiped as soon as the line exists, and the line itself is
    // wiped once written.
    card::Wipe(r.track);
    card::Wipe(track_);
    std::string error;
    const card::ExchangeFiles::Write written = files_->Request_Write(line, error);
    card::Wipe(line);
    // Set before the result is known so the failure log below can name the card, then cleared if
    // the request did not go.
    lastMasked_ = card::Masked(c.gCardNumber);
    lastAmount_ = c.gCardAmount;
    lastWasSettlement_ = false;
    // A request not handed over never reached the card program, so its tender comes out and the
    // lock is let go.
    if (written != card::ExchangeFiles::Write::HandedOver) {
        Log("Card request for " + lastMasked_ + " not sent: " + error);
        lastMasked_.clear();
        Tender_Remove();
        files_->Lock_Release();
        Outcome_Show(WriteStatus(written));
        EntryBox_Reset();
        return;
    }
    Log("Card request sent: card " + lastMasked_ + ", amount " + lastAmount_.Format("#####0.00"));
    // From here only the credit timer ends the wait: with an answer, a failure or the time-out in
    // timeoutRun_.
    operation_ = Operation::Sale;
    timeoutRun_ = gSettings.gCardTimeout;
    Wait_ForResponse();
}

// ---- the batch close ---------------------------------------------------------------------

void CardPayments::Card_Settlement(const SaleState& shown) {
    if ((gSettings.gCardBackend == CardBackend::Terminal || gSettings.gCardBackend == CardBackend::Gateway) &&
        gSettings.gCardEnabled) {
        Network_Settlement(shown);
        return;
    }
    if (!FileBackend() || !gSettings.gCardEnabled) {
        CardStandIn().Card_Settlement(shown);
        return;
    }
    // A batch close never starts over a charge that is waiting.
    if (operation_ != Operation::None) return;
    // The status and message are reset so a report made on an early failure does not carry the
    // last charge's values.
    status_ = CardStatus::Approved;
    message_.clear();
    if (!Exchange_Begin()) return;
    // Any .HLD file in the folder is removed before the batch close request is written.
    files_->Remove(".HLD");
    std::string error;
    const card::ExchangeFiles::Write written = files_->Request_Write(card::SettlementLine(), error);
    lastMasked_.clear();
    // Lets LateAnswer_Report name a late answer as the batch close.
    lastWasSettlement_ = true;
    if (written != card::ExchangeFiles::Write::HandedOver) {
        Log("Batch close request not sent: " + error);
        files_->Lock_Release();
        Outcome_Show(WriteStatus(written));
        // A batch close that never left is still reported, with its write status.
        Settlement_Report(status_);
        return;
    }
    Log("Batch close request sent");
    operation_ = Operation::Settlement;
    MessageLine_Show(Msg(Message::RequestInProgressPleaseWait), 5);
    // The limit is computed before the wait starts, because ShowRunningTime shows it from the
    // first line.
    SettleTimeout_Compute();
    Summary_Show(shown);
    Wait_ForResponse();
}

// The batch close waits 300 seconds, and more for each card payment of the
// day of the last sale: 3 each for the card program, 1 each for the
// settlement server.
void CardPayments::SettleTimeout_Compute() {
    // The limit starts at "300". Invoices dated like the last one, within its 3000 nearest
    // records, are gathered by their seven-character number. Payments of kind 1 or 2 on those
    // invoices are counted, and record 1 of each file is skipped. Example: 40 such payments give "
    // 340" for the gateway and terminal, or " 420" for the card program.
    timeoutRun_ = "300";
    Open_FileInvoice();
    Open_FilePayment();
    const WorkFile& inv = gData.invoices;
    const WorkFile& pay = gData.payments;
    // The last record is capped at the file's record count, so no read goes past the file's end. A
    // closed file or fewer than two records leaves "300".
    const std::int64_t last = inv.IsOpen() ? std::min<std::int64_t>(gData.gLastInvoiceRecord, inv.RecordCount()) : 0;
    if (last >= 2) {
        const std::string date = std::string(Mid(inv.View(last), 12, 8));
        std::set<std::string> invoices;
        for (std::int64_t k = std::max<std::int64_t>(2, last - 3000); k <= last; ++k) {
            const std::string_view rec = inv.View(k);
            if (Mid(rec, 12, 8) == date) invoices.insert(std::string(Mid(rec, 1, 7)));
        }
        int count = 0;
        if (pay.IsOpen()) {
            const std::int64_t lastPay = std::min<std::int64_t>(gData.gLastPaymentRecord, pay.RecordCount());
            for (std::int64_t k = 2; k <= lastPay; ++k) {
                const std::string_view rec = pay.View(k);
                const std::string_view kind = Mid(rec, 47, 1);
                if ((kind == "1" || kind == "2") && invoices.count(std::string(Mid(rec, 1, 7)))) ++count;
            }
        }
        const int each = FileBackend() ? 3 : 1;
        // The leading space is harmless, since every reader goes through Num_Val or Trim.
        if (count != 0) timeoutRun_ = " " + std::to_string(300 + count * each);
    }
    // All three files opened for the count are closed again.
    gData.payments.Close();
    gData.invoiceLines.Close();
    gData.invoices.Close();
}

// ---- the wait ----------------------------------------------------------------------------

void CardPayments::Wait_ForResponse() {
    MessageLine_Show(Msg(Message::CreditCardProcessingInProgress), 0);
    Credit_Card_Start();
    // Stopping first restarts the period, so the first tick comes a full 2 s after the request and
    // not on an older schedule.
    Reg().timers->Stop(TimerId::Credit);
    Reg().timers->Start(TimerId::Credit, kTickMs);
    ticks_ = 0;
    // Each wait starts with fresh tick and failure counters.
    openFailures_ = readFailures_ = 0;
    ShowRunningTime();
}

void CardPayments::Credit_Card_Start() {
    gReg.gEnteredAmount = Money::FromUnits(1);
    // Keys, the receipt area and the entry box stay locked and gCardBusy is set until
    // Credit_Card_End, so no sale can change under a waiting card.
    Buttons_Lock();
    ReceiptArea_Deactivate();
    gReg.gCardBusy = true;
    Screen().SetEnabled(kEntryBox, false);
}

void CardPayments::Credit_Card_End() {
    // The address and zip belong to the card whose request ends here.
    gReg.gCardRequest.gCardAddress.clear();
    gReg.gCardRequest.gCardZip.clear();
    Screen().SetEnabled(kEntryBox, true);
    gReg.gCardBusy = false;
    ReceiptArea_Activate();
    Buttons_Unlock();
    // The credit timer stops with each wait, and the prompt line is freed for Terminal_LateReply's
    // message.
    Reg().timers->Stop(TimerId::Credit);
    gReg.gPromptLineActive = false;
}

// The seconds waited and the seconds the wait may last. The card terminal
// does the card dialogue with the customer, so its wait says what to do.
void CardPayments::ShowRunningTime() {
    // Example: after five ticks with a limit of "120", a file wait shows the processing message
    // followed by "10 / 120".
    const std::string lead = operation_ == Operation::Terminal ? std::string(kTerminalWaitText) + " "
                                                               : Msg(Message::CreditCardProcessingInProgress);
    MessageLine_Show(lead + std::to_string(ticks_) + " / " + Trim(timeoutRun_), 0);
}

void CardPayments::Credit_Timer_Timer() {
    // During a terminal search there is no tick count or time-out; the search ends through its own
    // completion callback.
    if (operation_ == Operation::Tool) {
        // A terminal search: the host being probed on the message line.
        const int host = findHost_ ? findHost_->load() : 0;
        if (host > 0)
            MessageLine_Show("Searching from " + std::to_string(findFirst_) + " to " + std::to_string(findLast_) +
                                 " ==> " + std::to_string(host),
                             0);
        return;
    }
    if (operation_ == Operation::Terminal || operation_ == Operation::Gateway ||
        operation_ == Operation::NetworkSettlement) {
        // For network waits the timer only counts and ends the wait; the reply comes through the
        // runner's callback.
        ticks_ += 2;
        ShowRunningTime();
        if (Num_Val(timeoutRun_) <= ticks_) Network_Timeout();
        return;
    }
    // No file wait is under way, so the timer has nothing left to watch.
    if (operation_ == Operation::None || !files_) {
        Reg().timers->Stop(TimerId::Credit);
        return;
    }
    if (files_->Answer_Present()) {
        std::string line;
        switch (files_->Answer_Read(line)) {
        case card::ExchangeFiles::Read::Line:
            // An answer file with no line counts as an empty answer and ends the request at once.
            if (line.empty()) {
                Log("Card answer file is empty");
                files_->Remove(".ANS");
                Failure_End(card::FileStatus::AnswerEmpty);
                return;
            }
            Answer_Process(line);
            return;
        case card::ExchangeFiles::Read::NotOpened:
            // An answer that cannot be opened or read is retried on later ticks, each kind with
            // its own count up to its limit.
            if (++openFailures_ >= kOpenAttempts) {
                Log("Card answer file cannot be opened, " + std::to_string(kOpenAttempts) + " tries");
                Failure_End(card::FileStatus::AnswerNotOpened);
                return;
            }
            break;
        case card::ExchangeFiles::Read::NotRead:
            if (++readFailures_ >= kReadAttempts) {
                Log("Card answer file cannot be read, " + std::to_string(kReadAttempts) + " tries");
                Failure_End(card::FileStatus::AnswerEmpty);
                return;
            }
            break;
        }
    }
    ticks_ += 2;
    ShowRunningTime();
    // Example: with timeoutRun_ "120", the 60th tick brings ticks_ to 120 and ends the wait.
    if (Num_Val(timeoutRun_) <= ticks_) {
        Timeout_Response();
        return;
    }
    // In simulation the register writes its own approval whenever none is present, and the next
    // tick reads it like a real one.
    if (gSettings.gCardSimulate && ticks_ >= 1 && !files_->Answer_Present()) {
        const LocalTime now = Reg().clock->Now();
        std::string error;
        if (!WriteFileAtomic(files_->Path(".ANS"), card::SimulatedAnswer(now.hour, now.minute), 0600, &error))
            Log("Simulated card answer not written: " + error);
    }
}

void CardPayments::Answer_Process(const std::string& line) {
    const card::Answer a = card::Answer_Parse(line);
    // The whole line is kept as the approval's reference.
    message_ = a.line;
    files_->Remove(".ANS");
    // The operation is read before Request_End sets it to None.
    const Operation op = operation_;
    Credit_Card_End();
    // The request files are removed and the lock let go before anything is shown, so the next
    // request is not blocked by this one.
    Request_End();
    // A batch close has no tender. A refusal waits for Enter, an acceptance is shown briefly, and
    // both are reported.
    if (op == Operation::Settlement) {
        Log("Batch close answered, approval letter " + std::string(1, a.letter));
        if (!a.Approved()) {
            MessageLine_Show(Msg(Message::SettlementFailed), 10);
            status_ = card::FileStatus::Refused;
            Screen().SetCaption(kGreeting, a.shown);
            Screen().SetText(kEntryBox, "");
            Prompt().MessageWithEnterToEnd_Show();
        } else {
            MessageLine_Show(Msg(Message::SettlementSuccessful) + " " + a.shown, 5);
            status_ = CardStatus::Approved;
            EntryBox_Reset();
        }
        Settlement_Report(status_);
        return;
    }
    // A declined card takes its tender out of the sale and shows the answer until Enter.
    if (!a.Approved()) {
        Log("Card " + lastMasked_ + " declined, amount " + lastAmount_.Format("#####0.00"));
        Tender_Remove();
        MessageLine_Show(Msg(Message::Declined), 10);
        status_ = card::FileStatus::Refused;
        Screen().SetCaption(kGreeting, a.shown);
        Screen().SetText(kEntryBox, "");
        Prompt().MessageWithEnterToEnd_Show();
        lastMasked_.clear();
        return;
    }
    Log("Card " + lastMasked_ + " approved, amount " + lastAmount_.Format("#####0.00"));
    lastMasked_.clear();
    status_ = CardStatus::Approved;
    MessageLine_Show(Msg(Message::Approved) + a.shown, 5);
    const std::string avs = a.avs ? card::AvsMessage(a.avs) : std::string();
    // When the answer carries an address-verification letter that has a message, a second line
    // shows it.
    if (!avs.empty()) MessageLine_Show(Msg(Message::Approved) + " " + avs, 10);
    // The approval goes into the card tender: never the track.
    const CardRequest& c = request_;
    Sale::CardApproval approval;
    approval.number = c.gCardNumber;
    approval.expiry = c.gCardExpiry;
    // A keyed card has no holder of its own.
    approval.holder = c.gCardEntry == CardEntry::Swiped ? c.gCardName : std::string();
    approval.data = c.gCardEntry == CardEntry::Swiped ? std::string() : c.gCardAddress + " " + c.gCardZip;
    approval.entry = c.gCardEntry;
    approval.reference = message_;
    // The tender added before the request now gets the card's details. tenderSlot_ is zeroed so no
    // later removal can take an approved tender.
    ChargeSale().ApproveCard(tenderSlot_, approval);
    tenderSlot_ = 0;
    // A fully paid sale is totalled at once, as if the cashier had pressed the total key.
    if (ChargeSale().State().balanceDue.IsZero())
        RegisterKeys().mTotalRegister_Click(ChargeSale());
    else
        EntryBox_Reset();
}

void CardPayments::Timeout_Response() {
    const Operation op = operation_;
    Credit_Card_End();
    Request_End();
    // A sale that timed out loses its tender, though the card program may still have charged the
    // card, as the log says.
    if (op == Operation::Sale) {
        Log("Card request timed out after " + Trim(timeoutRun_) + " seconds: card " + lastMasked_ + ", amount " +
            lastAmount_.Format("#####0.00") +
            "; the card tender was removed, check with the card program whether the "
            "card was charged");
        Tender_Remove();
        Outcome_Show(CardStatus::TimedOut);
    } else {
        Log("Batch close timed out after " + Trim(timeoutRun_) + " seconds");
        Outcome_Show(CardStatus::SettlementTimedOut);
        Settlement_Report(CardStatus::SettlementTimedOut);
    }
    EntryBox_Reset();
}

void CardPayments::Failure_End(CardStatus status) {
    const Operation op = operation_;
    Credit_Card_End();
    Request_End();
    // A sale's card that got no readable answer is not paid.
    if (op == Operation::Sale) Tender_Remove();
    Outcome_Show(status);
    EntryBox_Reset();
}

void CardPayments::Request_End() {
    // files_ is empty when no file exchange was ever begun, for example when only network
    // back-ends were used.
    if (files_) {
        files_->Remove(".REQ");
        files_->Remove(".TMP");
        files_->Lock_Release();
    }
    operation_ = Operation::None;
    openFailures_ = readFailures_ = 0;
    // The track is wiped at the end of every file request, whatever its outcome.
    card::Wipe(track_);
}

// Only the card tender of this request goes, with the automatic lines added
// after it; an earlier tender always stays.
void CardPayments::Tender_Remove() {
    // The slot is zeroed before removing, so a second call finds nothing to take out.
    const int slot = tenderSlot_;
    tenderSlot_ = 0;
    switch (ChargeSale().RemoveCardTender(slot)) {
    case Sale::CardTenderRemoval::None: return;
    case Sale::CardTenderRemoval::NotLast:
        Log("Card tender " + std::to_string(slot) + " is no longer the last one: left in the sale");
        return;
    case Sale::CardTenderRemoval::Removed: Payment_Display(ChargeSale()); return;
    }
}

// ---- the card terminal ------------------------------------------------------------------

std::string CardPayments::TerminalLogPath() const { return Reg().programFolder + "/Data/Dejavoo.LOG"; }

// The note lives under the program folder's Data folder and survives a crash, for Card_Load to
// find.
std::string CardPayments::InFlightPath() const { return Reg().programFolder + "/Data/CardCharge.SENT"; }

// The note is written atomically with mode 0600 before a charge is sent. If it cannot be written,
// the charge is not sent, so an unrecorded charge can never leave.
bool CardPayments::InFlight_Note(const std::string& what) {
    std::string error;
    if (WriteFileAtomic(InFlightPath(), what + "\r\n", 0600, &error)) return true;
    Log("Card charge not sent: " + error);
    return false;
}

void CardPayments::InFlight_Clear() {
    // The folder is synced after the removal.
    RemoveWithTemporary(InFlightPath());
    SyncFolderOf(InFlightPath());
}

void CardPayments::TerminalLog(const std::string& line) {
    const LocalTime t = Reg().clock->Now();
    std::string error;
    // The time stamp goes after the four-character direction mark. Example: ">>> http..." becomes
    // ">>> " + stamp + "http...".
    if (!card::TerminalLog_Append(TerminalLogPath(),
                                  line.substr(0, 4) +
                                      card::TerminalLog_Stamp(t.year, t.month, t.day, t.hour, t.minute, t.second) +
                                      line.substr(4),
                                  &error))
        Log("Card terminal log not written: " + error);
}

void CardPayments::Terminal_Charge() {
    const CardRequest& c = request_;
    authCode_.clear();
    message_.clear();
    std::string host;
    int port = 0;
    // The address is checked before any tender, note or request, so a wrong address costs nothing.
    if (!card::TerminalAddress_Parse(Trim(gSettings.gTerminalIP), host, port)) {
        Log("Card not sent to the terminal: its address \"" + gSettings.gTerminalIP +
            "\" (setting 136) is not an IPv4 address with an optional port");
        Outcome_Show(CardStatus::NotReached);
        EntryBox_Reset();
        return;
    }
    // The tender an approval is posted under, known before anything is sent.
    tenderIndex_ = card::CardTender_Find(2);
    if (tenderIndex_ == 0 || Reg().runner == nullptr) {
        Log(tenderIndex_ == 0 ? "Card not sent to the terminal: no payment type takes terminal cards (card type 2)"
                              : "Card not sent to the terminal: no background runner");
        Outcome_Show(CardStatus::NoPaymentType);
        EntryBox_Reset();
        return;
    }
    const std::string invoice = NextInvoice_Keep();
    const std::string registerId = gSettings.gRegisterId;
    const std::string url = card::TerminalUrl(host, port, card::TerminalDocument(c.gCardAmount, invoice, registerId));
    timeoutRun_ = gSettings.gCardTimeout;
    // The ticks end the wait at setting 141; the request runs a little
    // longer, so an answer that comes just too late is still logged.
    long timeoutMs = static_cast<long>(Num_Val(gSettings.gCardTimeout) * 1000);
    if (timeoutMs <= 0) timeoutMs = 120000;
    timeoutMs += kLateAnswerGraceMs;
    // The note comes before any request leaves, so a crash during the wait is reported at the next
    // start.
    if (!InFlight_Note("terminal, amount " + c.gCardAmount.Format("#####0.00") + ", invoice " + invoice)) {
        Outcome_Show(CardStatus::NotReached);
        EntryBox_Reset();
        return;
    }
    TerminalLog(">>> " + url + "    TIMEOUT= " + gSettings.gCardTimeout);
    lastAmount_ = c.gCardAmount;
    lastMasked_.clear();
    // No tender is added before a terminal charge; Terminal_Post adds one only after an approval.
    operation_ = Operation::Terminal;
    gReg.gPromptLineActive = true;
    Wait_ForResponse();
    // Each request gets a new number. A reply whose number no longer matches exchange_, because
    // its wait already ended, goes to Terminal_LateReply.
    const std::uint64_t exchange = exchange_ = ++exchangeCount_;
    RunInBackground<card::HttpReply>(
        *Reg().runner,
        [request = card::HttpGetRequest{url, "", timeoutMs, ""}](std::stop_token stop) {
            return card::HttpGet(request, stop);
        },
        [this, exchange](card::HttpReply reply) { Terminal_Reply(exchange, reply); });
}

void CardPayments::Terminal_Reply(std::uint64_t exchange, const card::HttpReply& reply) {
    // A reply that came back with an HTTP error may still carry an approval.
    const bool body = reply.kind == card::HttpReply::Kind::Ok || (reply.status != 0 && !reply.body.empty());
    if (body) TerminalLog("<<< " + reply.body);
    if (exchange != exchange_ || operation_ != Operation::Terminal) {
        Terminal_LateReply(reply, body);
        return;
    }
    // State is cleared before anything is posted or shown, so a new charge started from the total
    // key finds no operation under way.
    exchange_ = 0;
    operation_ = Operation::None;
    InFlight_Clear();
    Credit_Card_End();
    card::TerminalResult r;
    bool mayBeCharged = false;
    // A time-out from the client means the terminal may have charged, so the cashier is told to
    // check.
    if (reply.kind == card::HttpReply::Kind::TimedOut) {
        Log("Card terminal did not answer within " + Trim(timeoutRun_) +
            " seconds: check the terminal before charging again");
        r.status = CardStatus::TimedOut;
        mayBeCharged = true;
    } else if (reply.kind == card::HttpReply::Kind::Failed) {
        r.status = CardStatus::NotReached;
        // A failure with a body that reads as an approval is still shown as not reached, but the
        // cashier is warned the card may have been charged.
        mayBeCharged = body && card::TerminalReply_Evaluate(reply.body, invoiceSent_, gSettings.gRegisterId).status ==
                                   CardStatus::Approved;
        if (mayBeCharged)
            Log("Card terminal approved with " + reply.error + ": check the terminal before charging again");
        else
            Log(std::string(reply.status != 0 ? "Card terminal answered with an error: "
                                              : "Card terminal not reached: ") +
                reply.error);
    } else {
        r = card::TerminalReply_Evaluate(reply.body, invoiceSent_, gSettings.gRegisterId);
        // The reply is matched against the invoice sent and the register's id; a reply for another
        // request is logged.
        if (r.status == card::TerminalStatus::NotThisRequest)
            Log("Card terminal reply is not for the request sent (invoice " + invoiceSent_ + ")");
    }
    status_ = r.status;
    message_ = r.message;
    // The auth code is kept only with an approval, because Credit_Card_Display_Response appends it
    // to an approval.
    authCode_ = r.status == CardStatus::Approved ? r.authCode : std::string();
    Log("Card terminal exchange ended, status " + std::to_string(CardStatus_Number(r.status)) + ", amount " +
        lastAmount_.Format("#####0.00"));
    // The outcome is shown once the tender is in, so the posting does not hide it.
    if (r.status == CardStatus::Approved) Terminal_Post(r.last4, r.name, r.authCode);
    Credit_Card_Display_Response(status_);
    // The warning is added to whatever line the outcome left.
    if (mayBeCharged) MessageLine_Show(Screen().Text(kMessageLine) + " - " + kCheckTerminalText, 15);
    if (ChargeSale().State().balanceDue.IsZero() && r.status == CardStatus::Approved)
        RegisterKeys().mTotalRegister_Click(ChargeSale());
    else
        EntryBox_Reset();
}

// The wait already ended: an approval may still have charged the customer.
void CardPayments::Terminal_LateReply(const card::HttpReply& reply, bool body) {
    // Without a body there is nothing to evaluate, and the default result is never an approval
    // here.
    const card::TerminalResult late =
        body ? card::TerminalReply_Evaluate(reply.body, invoiceSent_, gSettings.gRegisterId) : card::TerminalResult{};
    const bool approved = body && late.status == CardStatus::Approved;
    if (approved)
        Log("Card terminal approved " + lastAmount_.Format("#####0.00") +
            " after its wait ended: check the terminal before charging again (ignored)");
    else
        Log("Card terminal answered after its wait ended (ignored): " +
            (reply.kind == card::HttpReply::Kind::Ok ? "status " + std::to_string(CardStatus_Number(late.status))
                                                     : reply.error));
    // Said on the message line too, unless a question or another wait is there now.
    if (approved && operation_ == Operation::None && !gReg.gPromptLineActive)
        MessageLine_Show("Terminal Approved " + lastAmount_.Format("#####0.00") + " After the Wait Ended - " +
                             kCheckTerminalText,
                         15);
}

void CardPayments::Network_Timeout() {
    const Operation op = operation_;
    // The gateway's note goes too, since its tender is removed and the log records the card.
    if (op == Operation::Terminal || op == Operation::Gateway) InFlight_Clear();  // the cashier is told to check
    exchange_ = 0;
    operation_ = Operation::None;
    Credit_Card_End();
    if (op == Operation::NetworkSettlement) {
        // The start request's number is cleared, so its reply, if it still comes, is ignored by
        // Settlement_Started.
        settleExchange_ = 0;
        Settlement_End(CardStatus::SettlementTimedOut, "");
        EntryBox_Reset();
        return;
    }
    // The gateway's tender was added before sending and comes out. A terminal charge has no tender
    // yet, so there is only the warning.
    if (op == Operation::Gateway) {
        Log("Card gateway did not answer within " + Trim(timeoutRun_) + " seconds; a later answer is ignored");
        Tender_Remove();
        Outcome_Show(CardStatus::TimedOut);
    } else {
        Log("Card terminal did not answer within " + Trim(timeoutRun_) +
            " seconds: check the terminal before charging again (a later answer is logged)");
        Outcome_Show(CardStatus::TimedOut);
        MessageLine_Show(Screen().Text(kMessageLine) + " - " + kCheckTerminalText, 15);
    }
    EntryBox_Reset();
}

void CardPayments::Terminal_Post(const std::string& last4, const std::string& name, const std::string& authCode) {
    // The amount is made positive, so a refund posts its size, as in CardTender_Add.
    const Money amount = lastAmount_ < Money() ? -lastAmount_ : lastAmount_;
    const SaleState& s = ChargeSale().State();
    const int before = s.paymentCount;
    // The flag is set only around Payment_Process, so it covers just this posting.
    gTender.gCardPosting = true;
    Screen().SetText(kEntryBox, amount.TextDisplay());
    Payment_Process(ChargeSale(), tenderIndex_);
    gTender.gCardPosting = false;
    // The terminal has already charged the card, so a tender that cannot be added is only logged
    // for the cashier to settle by hand.
    if (s.paymentCount != before + 1) {
        Log("Card approved on the terminal but its tender of " + amount.Format("#####0.00") +
            " could not be added: check the sale against the terminal");
        return;
    }
    // The tender was just taken: its card fields are empty but for these.
    Sale::CardApproval approval;
    // Only the last four digits come back from the terminal, and the card number stored is built
    // from them.
    approval.number = card::TerminalCardNumber(last4);
    approval.holder = name;
    approval.entry = CardEntry::Swiped;
    approval.reference = authCode;
    ChargeSale().ApproveCard(s.paymentCount, approval);
}

// ---- the card gateway -------------------------------------------------------------------

void CardPayments::Gateway_Charge() {
    CardRequest& c = request_;
    authCode_.clear();
    message_.clear();
    const std::string url = gConstants.servers.gCardGatewayUrl;
    // Any of three failures stops the charge before a tender is added. The log and the status tell
    // a missing payment type from a bad address or a missing runner.
    if (!card::GatewayAddress_Valid(url) || Reg().runner == nullptr || tenderIndex_ == 0) {
        Log(tenderIndex_ == 0 ? "Card not sent to the gateway: no payment type takes the card"
                              : "Card not sent to the gateway: CardGatewayUrl in Tarvo.ini is not an https address");
        Outcome_Show(tenderIndex_ == 0 ? CardStatus::NoPaymentType : card::GatewayStatus::Failed);
        card::Wipe(track_);
        EntryBox_Reset();
        return;
    }
    // The tender goes in before the request leaves, as for the exchange files, so a failure or
    // time-out must remove it.
    if (!CardTender_Add("Card not sent to the gateway")) {
        card::Wipe(track_);
        EntryBox_Reset();
        return;
    }
    const std::string invoice = NextInvoice_Keep();
    card::GatewayCharge g;
    g.login = gSettings.gGatewayLogin;
    g.key = gSettings.gGatewayKey;
    g.number = c.gCardNumber;
    g.expiry = c.gCardExpiry;
    g.amount = c.gCardAmount;
    g.invoice = invoice;
    // Only a keyed card was asked for an address and zip.
    g.avs = gSettings.gCardAvs && c.gCardEntry == CardEntry::Keyed;
    if (g.avs) {
        g.address = c.gCardAddress;
        g.zip = c.gCardZip;
    }
    // The card number is encoded into the POST body here, so its copy in g and the track can be
    // wiped right after.
    card::HttpGetRequest request{url, card::GatewayFields(g), 120000, gConstants.servers.gCardGatewayCaFile};
    card::Wipe(g.number);
    card::Wipe(track_);
    timeoutRun_ = gSettings.gCardTimeout;
    // No grace is added here: the client and the ticks both end at the set time, and the tender is
    // removed on a time-out.
    request.timeoutMs = static_cast<long>(Num_Val(gSettings.gCardTimeout) * 1000);
    if (request.timeoutMs <= 0) request.timeoutMs = 120000;
    lastMasked_ = card::Masked(c.gCardNumber);
    lastAmount_ = c.gCardAmount;
    if (!InFlight_Note("gateway, card " + lastMasked_ + ", amount " + lastAmount_.Format("#####0.00") + ", invoice " +
                       invoice)) {
        Tender_Remove();
        Outcome_Show(card::GatewayStatus::Failed);
        EntryBox_Reset();
        return;
    }
    Log("Card request sent to the gateway: card " + lastMasked_ + ", amount " + lastAmount_.Format("#####0.00"));
    operation_ = Operation::Gateway;
    Wait_ForResponse();
    const std::uint64_t exchange = exchange_ = ++exchangeCount_;
    RunInBackground<card::HttpReply>(
        *Reg().runner,
        [request = std::move(request)](std::stop_token stop) mutable {
            card::HttpReply reply = card::HttpGet(request, stop);
            // The body holding the card data is wiped on the worker once the request is done.
            card::Wipe(request.postBody);
            return reply;
        },
        [this, exchange](card::HttpReply reply) { Gateway_Reply(exchange, reply); });
}

void CardPayments::Gateway_Reply(std::uint64_t exchange, const card::HttpReply& reply) {
    // An answer after the wait ended only gets logged. Its tender was already removed in
    // Network_Timeout, so an approval here calls for a check with the gateway.
    if (exchange != exchange_ || operation_ != Operation::Gateway) {
        const card::GatewayResult late = card::Gateway_ParseReply(reply.body);
        Log("Card gateway answered after its wait ended (ignored): " +
            (reply.kind == card::HttpReply::Kind::Ok ? "response code " + late.responseCode : reply.error) +
            (late.status == CardStatus::Approved ? "; approved: check with the gateway whether the customer was charged"
                                                 : ""));
        return;
    }
    exchange_ = 0;
    operation_ = Operation::None;
    InFlight_Clear();
    Credit_Card_End();
    card::GatewayResult r;
    if (reply.kind == card::HttpReply::Kind::TimedOut) {
        r.status = CardStatus::TimedOut;
        Log("Card gateway did not answer within " + Trim(timeoutRun_) + " seconds");
    } else if (reply.kind == card::HttpReply::Kind::Failed) {
        r.status = card::GatewayStatus::Failed;
        // The leading CR LF makes the error text a part of its own in the split below.
        r.message = "\r\n" + reply.error;
        Log("Card gateway not reached: " + reply.error);
    } else {
        r = card::Gateway_ParseReply(reply.body);
    }
    status_ = r.status;
    message_ = r.message;
    authCode_ = r.authCode;
    Log("Card " + lastMasked_ + " through the gateway, status " + std::to_string(CardStatus_Number(r.status)) +
        ", amount " + lastAmount_.Format("#####0.00"));
    lastMasked_.clear();
    // Any status other than an approval removes the tender. The gateway's texts are split at each
    // CR LF, trimmed and joined with " / ". Example: a message of "\r\nerror 7: timeout" adds " /
    // error 7: timeout", because the empty first part is skipped.
    if (r.status != CardStatus::Approved) {
        Tender_Remove();
        Credit_Card_Display_Response(status_);
        if (!message_.empty()) {
            // The gateway's own texts stay on the screen until Enter.
            std::string shown = Trim(Screen().Text(kMessageLine));
            std::size_t from = 0;
            while (from <= message_.size()) {
                const auto end = message_.find("\r\n", from);
                const std::string part = Trim(message_.substr(from, end == std::string::npos ? end : end - from));
                if (!part.empty()) shown += " / " + part;
                // A trailing CR LF leaves from at the message's end, where find fails, the empty
                // part is skipped and the loop ends.
                if (end == std::string::npos) break;
                from = end + 2;
            }
            Screen().SetCaption(kGreeting, shown);
            Prompt().MessageWithEnterToEnd_Show();
        }
        EntryBox_Reset();
        return;
    }
    const CardRequest& c = request_;
    Sale::CardApproval approval;
    approval.number = c.gCardNumber;
    approval.expiry = c.gCardExpiry;
    // The gateway keeps the holder for keyed cards as well, unlike the exchange-file approval.
    approval.holder = c.gCardName;
    approval.data = c.gCardEntry == CardEntry::Swiped ? std::string() : c.gCardAddress + " " + c.gCardZip;
    approval.entry = c.gCardEntry;
    approval.reference = r.authCode;
    ChargeSale().ApproveCard(tenderSlot_, approval);
    tenderSlot_ = 0;
    Credit_Card_Display_Response(status_);
    if (ChargeSale().State().balanceDue.IsZero())
        RegisterKeys().mTotalRegister_Click(ChargeSale());
    else
        EntryBox_Reset();
}

// ---- the batch close of the terminal and the gateway ---------------------------------------

namespace {

// The settlement server's status reply: the state before the first
// "@#@#" ('\0' without one), the text after it.
struct SettleStatus {
    // '\0' when the reply has no marker or starts with it.
    char state = 0;
    std::string after;
};
// Only the first marker counts. Example: "1@#@#45xxxxsending" gives state '1' and after
// "45xxxxsending".
SettleStatus SettleStatus_Parse(const std::string& reply) {
    SettleStatus s;
    const auto p = reply.find("@#@#");
    if (p == std::string::npos || p == 0) return s;
    s.state = reply[p - 1];
    s.after = reply.substr(p + 4);
    return s;
}

// rfind with position 0 only matches at the start, so this is a prefix test.
bool HttpAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

}  // namespace

void CardPayments::Network_Settlement(const SaleState& shown) {
    // A batch close already polling counts as busy too, even though its keys are free.
    if (operation_ != Operation::None || polling_) {
        Log("Batch close not started: another card operation or batch close is under way");
        MessageLine_Show(Msg(Message::RequestInProgressPleaseWait), 5);
        return;
    }
    message_.clear();
    const std::string base = gSettings.gGatewayUrl;
    if (!HttpAddress(base) || Reg().runner == nullptr) {
        Log("Batch close not started: the settlement address (setting 146) is not an http or https address");
        // settleTimeout_ is set so the printed outcome shows a limit even when nothing was sent.
        timeoutRun_ = settleTimeout_ = gSettings.gCardTimeout;
        Settlement_End(CardStatus::NotReached, "Error Number  0 Detected At Initial Settlement");
        return;
    }
    // The credentials go encoded in the body, never in the address or the log.
    card::HttpGetRequest request{base + "tran",
                                 "type=settle&username=" + card::UrlEncode(gSettings.gGatewayLogin) +
                                     "&password=" + card::UrlEncode(gSettings.gGatewayKey),
                                 120000, gConstants.servers.gCardGatewayCaFile};
    timeoutRun_ = settleTimeout_ = gSettings.gCardTimeout;
    request.timeoutMs = static_cast<long>(Num_Val(gSettings.gCardTimeout) * 1000);
    if (request.timeoutMs <= 0) request.timeoutMs = 120000;
    Log("Batch close request sent to " + base + "tran");
    // The start request runs under the credit timer's ticks like a charge; the polling that
    // follows does not.
    operation_ = Operation::NetworkSettlement;
    Summary_Show(shown);
    Wait_ForResponse();
    // Settlement requests keep their own number, apart from exchange_, but share the counter, so
    // no two requests ever get the same number.
    const std::uint64_t exchange = settleExchange_ = ++exchangeCount_;
    RunInBackground<card::HttpReply>(
        *Reg().runner, [request = std::move(request)](std::stop_token stop) { return card::HttpGet(request, stop); },
        [this, exchange](card::HttpReply reply) { Settlement_Started(exchange, reply); });
}

void CardPayments::Settlement_Started(std::uint64_t exchange, const card::HttpReply& reply) {
    // A start reply after its wait ended is dropped. Network_Timeout has already closed the batch
    // as timed out.
    if (exchange != settleExchange_ || operation_ != Operation::NetworkSettlement) {
        Log("Batch close start answered after its wait ended (ignored)" +
            (reply.kind == card::HttpReply::Kind::Ok ? std::string() : ": " + reply.error));
        return;
    }
    settleExchange_ = 0;
    operation_ = Operation::None;
    // The keys come back as soon as the start is answered, whatever the answer.
    Credit_Card_End();
    EntryBox_Reset();
    if (reply.kind == card::HttpReply::Kind::TimedOut) {
        Settlement_End(CardStatus::SettlementTimedOut, "Initial Settlement Request Timed Out");
        return;
    }
    if (reply.kind == card::HttpReply::Kind::Failed) {
        Log("Batch close not started: " + reply.error);
        Settlement_End(CardStatus::NotReached,
                       "Error Number  " + std::to_string(reply.code) + " Detected At Initial Settlement");
        return;
    }
    std::string error;
    // The raw reply is kept in a file even when the start is refused.
    if (!WriteFileAtomic(Reg().programFolder + "/Data/Settlement.txt", reply.body + "\r\n", 0600, &error))
        Log("Copy of the batch close reply not written: " + error);
    // Only a reply mentioning "Settlement processing" counts as started. Any other is reported as
    // not started, with the reply in the message.
    if (reply.body.find("Settlement processing") == std::string::npos) {
        Settlement_End(card::SettlementStatus::NotStarted,
                       "Error Detected: Settlement Process Does Not Start\r\nResponse Follows: \r\n" + reply.body);
        return;
    }
    // The keys are free again while the server works; the polling has its limit.
    SettleTimeout_Compute();
    settleTimeout_ = timeoutRun_;
    polling_ = true;
    pollInFlight_ = false;
    settleTicks_ = 0;
    progress_.clear();
    Reg().timers->Stop(TimerId::Settlement);
    // 10000 ms matches the 10 seconds each tick adds to settleTicks_.
    Reg().timers->Start(TimerId::Settlement, 10000);
    Settlement_RunningLine();
}

void CardPayments::Settlement_RunningLine() {
    // While a card waits, its own running line owns the message line, and the batch close's line
    // waits for the next tick.
    if (operation_ != Operation::None) return;  // a card's own wait is on the line
    MessageLine_Show(progress_ + std::to_string(settleTicks_) + " / " + Trim(settleTimeout_), 0);
}

void CardPayments::Settlement_Timer_Timer() {
    if (!polling_) {
        Reg().timers->Stop(TimerId::Settlement);
        return;
    }
    settleTicks_ += 10;
    // Example: a limit of " 340" ends the polling on the 34th tick, when settleTicks_ reaches 340.
    if (Num_Val(settleTimeout_) <= settleTicks_) {
        Log("Batch close still running after " + Trim(settleTimeout_) + " seconds: polling stopped");
        Settlement_End(CardStatus::SettlementTimedOut, "");
        return;
    }
    Settlement_RunningLine();
    // Only one poll is ever outstanding; a slow reply makes the ticks skip polls but not the
    // time-out check.
    if (pollInFlight_) return;
    pollInFlight_ = true;
    // Each poll may itself run as long as the whole polling limit.
    card::HttpGetRequest request{gSettings.gGatewayUrl + "tran?type=settle_scan.cgi", "",
                                 static_cast<long>(Num_Val(settleTimeout_) * 1000),
                                 gConstants.servers.gCardGatewayCaFile};
    if (request.timeoutMs <= 0) request.timeoutMs = 120000;
    const std::uint64_t exchange = settleExchange_ = ++exchangeCount_;
    RunInBackground<card::HttpReply>(
        *Reg().runner, [request = std::move(request)](std::stop_token stop) { return card::HttpGet(request, stop); },
        [this, exchange](card::HttpReply reply) { Settlement_Polled(exchange, reply, false); });
}

void CardPayments::Settlement_Polled(std::uint64_t exchange, const card::HttpReply& reply, bool receipt) {
    // A reply for a request that is no longer current, or after the polling ended, changes
    // nothing.
    if (exchange != settleExchange_ || !polling_) return;  // the polling already ended
    pollInFlight_ = false;
    if (reply.kind != card::HttpReply::Kind::Ok) {
        Log("Batch close status request failed: " + reply.error);
        if (reply.kind == card::HttpReply::Kind::TimedOut)
            Settlement_End(card::SettlementStatus::UpdateTimedOut,
                           "Settlement Counter\r\nRequest for Settlement Update Timed Out");
        else
            Settlement_End(CardStatus::NotReached, "Settlement Counter\r\nError Number  " + std::to_string(reply.code) +
                                                       " Detected At Request For Update");
        return;
    }
    // The receipt's content is not checked: any Ok reply ends the batch close as approved.
    if (receipt) {
        Settlement_End(CardStatus::Approved, "");
        return;
    }
    const SettleStatus st = SettleStatus_Parse(reply.body);
    // State '0' means done. Its first seven characters after the marker, trimmed, name a receipt
    // to fetch, and an empty name ends approved at once.
    if (st.state == '0') {
        const std::string file = Trim(st.after.substr(0, 7));
        if (file.empty()) {
            Settlement_End(CardStatus::Approved, "");
            return;
        }
        // The fetch counts as the poll in flight, so the ticks do not send another status request
        // meanwhile.
        pollInFlight_ = true;
        card::HttpGetRequest request{gSettings.gGatewayUrl + "show_receipt.cgi?filename=" + card::UrlEncode(file), "",
                                     static_cast<long>(Num_Val(settleTimeout_) * 1000),
                                     gConstants.servers.gCardGatewayCaFile};
        if (request.timeoutMs <= 0) request.timeoutMs = 120000;
        const std::uint64_t next = settleExchange_ = ++exchangeCount_;
        RunInBackground<card::HttpReply>(
            *Reg().runner,
            [request = std::move(request)](std::stop_token stop) { return card::HttpGet(request, stop); },
            [this, next](card::HttpReply r) { Settlement_Polled(next, r, true); });
        return;
    }
    // State '2' is the server's own error and ends the batch close with the reply attached.
    if (st.state == '2') {
        Settlement_End(card::SettlementStatus::Failed,
                       "Error Detected: Settlement Acknowledged Error\r\nResponse Follows: \r\n" + reply.body);
        return;
    }
    // State '1' shows progress: "% ", then the first two characters after the marker, then
    // everything from index 6 on. Example: "37xxxxsending" gives "% 37sending". Any other state
    // clears the progress text.
    progress_ = st.state == '1' ? "% " + Trim(st.after.substr(0, 2)) + (st.after.size() > 6 ? st.after.substr(6) : "")
                                : std::string();
    Settlement_RunningLine();
}

void CardPayments::Settlement_End(CardStatus status, const std::string& message) {
    // The timer, the polling flags and the exchange number are all cleared, so any reply still on
    // its way is ignored.
    Reg().timers->Stop(TimerId::Settlement);
    polling_ = pollInFlight_ = false;
    settleExchange_ = 0;
    progress_.clear();
    status_ = status;
    Log("Batch close ended, status " + std::to_string(CardStatus_Number(status)));
    // The result line is left out while a card waits, since that wait owns the message line. The
    // printed outcome is made either way.
    if (operation_ == Operation::None)
        MessageLine_Show(Msg(status == CardStatus::Approved             ? Message::SettlementSuccessful
                             : status == CardStatus::SettlementTimedOut ? Message::SettlementTimedOut
                                                                        : Message::SettlementFailed),
                         10);
    Settlement_Print(SettlementOutcome{status, message, settleTimeout_, gSettings.gCardBackend, gReg.gDateText});
}

// ---- the Online page's tests ---------------------------------------------------------------

void CardPayments::TerminalIP_Keep(const std::string& address) {
    // The address takes effect in memory at once, whether or not saving it works.
    gSettings.gTerminalIP = address;
    if (gComm.gSessionRunning) {
        // The session may rename a downloaded settings file over the one
        // appended to now: the line goes into the file it leaves, and waits
        // in a file of its own until then, so that a kill or a power cut
        // meanwhile loses nothing the cashier was told is saved.
        std::string error;
        if (!TerminalIP_Wait(gConstants.paths.gFilesPath + ".SET", address, &error)) {
            Log("Card terminal address " + address + " not saved: " + error);
            MessageLine_Show("ERROR: Unable to Set Terminal IP", 10);
            return;
        }
        // The waiting address is recorded for the session's end, which writes it into the settings
        // file.
        gComm.gTerminalIPWaiting = address;
        Log("Card terminal address set to " + address + "; it goes into the settings file once the session has ended");
        MessageLine_Show("Terminal IP Successfully Saved", 10);
        return;
    }
    if (TerminalIP_Save(gConstants.paths.gFilesPath + ".SET", address)) {
        Log("Card terminal address set to " + address);
        MessageLine_Show("Terminal IP Successfully Saved", 10);
    } else {
        Log("Card terminal address " + address + " not saved: the settings file cannot be written");
        MessageLine_Show("ERROR: Unable to Set Terminal IP", 10);
    }
}

void CardPayments::TerminalIP_Input() {
    const std::string answer = Trim(Screen().InputBox("Input Terminal's IP Address: (Or Enter to abort)"));
    // An empty answer aborts without a message.
    if (answer.empty()) return;
    std::string host;
    int port = 0;
    if (!card::TerminalAddress_Parse(answer, host, port)) {
        Log("Card terminal address refused: \"" + answer + "\" is not an IPv4 address with an optional port");
        MessageLine_Show(Msg(Message::InvalidEntry), 5);
        return;
    }
    TerminalIP_Keep(answer);
    TerminalInfo_Show();
}

void CardPayments::TerminalInfo_Show() {
    char name[256] = {};
    // One byte is held back and the buffer starts zeroed, so the name stays terminated even if
    // gethostname truncates it without a terminator.
    if (::gethostname(name, sizeof name - 1) != 0) name[0] = '\0';
    TerminalLog_Add("Terminal: " + gSettings.gRegisterId);
    TerminalLog_Add("Description: " + gSettings.gTerminalDescription);
    TerminalLog_Add("IP Address: " + (ownAddress_ ? ownAddress_() : std::string()));
    TerminalLog_Add("Network Name: " + std::string(name));
    TerminalLog_Add("Dejavoo Terminal Is At: " + gSettings.gTerminalIP);
    TerminalInfo_Mail();
}

void CardPayments::TerminalInfo_Mail() {
    // Both dial-up connection modes skip the mail, and so does the online mode without terminal
    // mail.
    if (gSettings.gConnectionMode == ConnectionMode::DialUp ||
        gSettings.gConnectionMode == ConnectionMode::OnlineNoTerminalMail) {
        Log("Terminal information not mailed: the connection is dial-up");
        return;
    }
    const std::string to = Trim(gConstants.servers.gSupportMail);
    // The mail needs a support address, an idle register and a runner, since it runs as a tool
    // operation.
    if (to.empty() || operation_ != Operation::None || Reg().runner == nullptr) {
        Log("Terminal information not mailed: " +
            std::string(to.empty() ? "no support desk address (SupportMail in Tarvo.ini)" : "the register is busy"));
        return;
    }
    const std::string data = "<subject>IP Information " + gSettings.gRegisterId + " " + gSettings.gTerminalDescription +
                             "</subject><body>" + terminalInfo_ + "</body><to>" + to + "</to><from>" + to +
                             "</from><sender>" + to + "</sender><cc></cc>";
    const std::string prefix = gConstants.servers.RequestPrefix();
    const std::string query = EmailQuery(data);
    // As a tool operation the keys stay locked until the back office answers, for up to 15 s.
    operation_ = Operation::Tool;
    Credit_Card_Start();
    RunInBackground<BackOfficeResult>(
        *Reg().runner,
        [prefix, query](std::stop_token stop) { return BackOfficeRequestAt(prefix, query, 15000, stop); },
        [this, prefix, query](BackOfficeResult r) {
            operation_ = Operation::None;
            Credit_Card_End();
            if (!r.ok) BackOfficeRequest_LogFailure(prefix, query, r);
            // A failed request and an empty reply both count as not sent, and the client's error
            // is put before the message.
            if (!r.ok || r.reply.empty()) {
                Log("Terminal information mail: empty answer from the back office");
                Screen().MessageBox((r.error.empty() ? std::string() : r.error + " ") +
                                    "Unable to send email. Empty message received from server.");
                return;
            }
            Log("Terminal information mailed to the support desk");
        });
}

// Stops the current search's source. After a search has ended the source holds no stop state, so a
// late Escape does nothing.
void CardPayments::Terminal_FindCancel() { findStop_.request_stop(); }

void CardPayments::Terminal_Find() {
    if (operation_ != Operation::None || Reg().runner == nullptr) return;
    // Choice 1 asks for the quick range and 2 for the complete one; anything but 1, 2 or 3 leaves.
    const std::string choice = Trim(Screen().InputBox("What Would You Like to Do?  0=Exit  1=Quick  2=Complete  3=IE"));
    if (choice != "1" && choice != "2" && choice != "3") return;
    std::string host;
    int port = 0;
    const bool known = card::TerminalAddress_Parse(Trim(gSettings.gTerminalIP), host, port);
    if (choice == "3") {
        const std::string address =
            "http://" + (known ? host + ":" + std::to_string(port) : std::string("127.0.0.1:8443")) + "/index.html";
        if (!known || !Browser_Open(gConstants.browser, address)) {
            Log("Terminal page not opened: " +
                std::string(known ? "the browser cannot be started" : "no terminal address (setting 136)"));
            MessageLine_Show(Msg(Message::InvalidEntry), 5);
        }
        return;
    }
    card::DiscoveryConfig config;
    // A known address keeps its port for the search, and otherwise the terminal's usual port is
    // used.
    config.port = known ? port : card::kTerminalPort;
    const std::string own = ownAddress_ ? ownAddress_() : std::string();
    if (!card::DiscoveryRange_Make(own, choice == "1", config.range)) {
        Log("Terminal search not started: this computer has no IPv4 address on a network");
        MessageLine_Show(Msg(Message::InvalidEntry), 5);
        return;
    }
    MessageLine_Show("Searching from " + std::to_string(config.range.first) + " to " +
                         std::to_string(config.range.last),
                     0);
    operation_ = Operation::Tool;
    Credit_Card_Start();
    // Each search gets a new stop source and progress counter; the credit timer shows the counter
    // from the worker.
    findStop_ = std::stop_source();
    findHost_ = std::make_shared<std::atomic<int>>(0);
    findFirst_ = config.range.first;
    findLast_ = config.range.last;
    Reg().timers->Stop(TimerId::Credit);
    Reg().timers->Start(TimerId::Credit, kTickMs);
    RunInBackground<std::vector<card::DiscoveryHost>>(
        *Reg().runner,
        [config, find = findStop_, host = findHost_](std::stop_token stop) {
            // The cashier's Escape and the program's end: one stop for the scan.
            std::stop_callback quit(stop, [find]() mutable { find.request_stop(); });
            return card::Discovery_Scan(config, find.get_token(), [host](int n) { host->store(n); });
        },
        [this, cancelled = findStop_.get_token(), port = config.port](std::vector<card::DiscoveryHost> hosts) {
            operation_ = Operation::None;
            Credit_Card_End();
            findStop_ = std::stop_source(std::nostopstate);
            findHost_.reset();
            // Every host probed goes to the terminal information; only live ones go to the log.
            for (const card::DiscoveryHost& h : hosts) {
                const std::string line = h.address + "-->" + (h.alive ? "True " : "False ") + h.name;
                TerminalLog_Add(line);
                if (h.alive) Log("Terminal search: " + line);
            }
            if (cancelled.stop_requested()) {
                Log("Terminal search cancelled");
                MessageLine_Show("Terminal Not Found", 5);
                return;
            }
            const std::string chosen = card::Discovery_Chosen(hosts);
            for (const card::DiscoveryHost& h : hosts)
                if (h.found) Screen().MessageBox("Terminal Found At " + h.address);
            if (chosen.empty()) {
                Screen().MessageBox("Terminal Not Found");
                return;
            }
            // The port is added only when it is not the usual one. Example: a search on port 8080
            // keeps "host:8080".
            TerminalIP_Keep(port == card::kTerminalPort ? chosen : chosen + ":" + std::to_string(port));
        });
}

void CardPayments::Terminal_Test() {
    if (operation_ != Operation::None || Reg().runner == nullptr) return;
    const std::string ip = gSettings.gTerminalIP;
    std::string host;
    int port = 0;
    if (!card::TerminalAddress_Parse(Trim(ip), host, port)) {
        Log("Terminal test not sent: the address \"" + ip + "\" (setting 136) is not an IPv4 address");
        MessageLine_Show("ERROR: No Reponse From Terminal " + ip, 5);
        return;
    }
    MessageLine_Show("Testing Terminal at " + ip, 0);
    operation_ = Operation::Tool;
    Credit_Card_Start();
    // A GET of the terminal's page with a 5-second limit; only an Ok reply with a body counts as
    // an answer.
    RunInBackground<card::HttpReply>(
        *Reg().runner,
        [request = card::HttpGetRequest{"http://" + host + ":" + std::to_string(port) + "/index.html", "", 5000,
                                        ""}](std::stop_token stop) { return card::HttpGet(request, stop); },
        [this, ip](card::HttpReply reply) {
            operation_ = Operation::None;
            Credit_Card_End();
            const bool answered = reply.kind == card::HttpReply::Kind::Ok && !reply.body.empty();
            if (!answered) Log("Terminal test: no answer from " + ip + (reply.error.empty() ? "" : ": " + reply.error));
            MessageLine_Show(answered ? "Test Successful " + ip : "ERROR: No Reponse From Terminal " + ip, 5);
        });
}

void CardPayments::Gateway_Test() {
    if (operation_ != Operation::None || Reg().runner == nullptr) return;
    const std::string url = gConstants.servers.gCardGatewayUrl;
    if (!card::GatewayAddress_Valid(url)) {
        Log("Gateway test not sent: CardGatewayUrl in Tarvo.ini is not an https address");
        MessageLine_Show(kGatewaySilentText, 5);
        return;
    }
    MessageLine_Show(Msg(Message::RequestInProgressPleaseWait), 0);
    operation_ = Operation::Tool;
    Credit_Card_Start();
    card::HttpGetRequest request{url, card::GatewayTestFields(gSettings.gGatewayLogin, gSettings.gGatewayKey),
                                 static_cast<long>(Num_Val(gSettings.gCardTimeout) * 1000),
                                 gConstants.servers.gCardGatewayCaFile};
    if (request.timeoutMs <= 0) request.timeoutMs = 120000;
    RunInBackground<card::HttpReply>(
        *Reg().runner, [request = std::move(request)](std::stop_token stop) { return card::HttpGet(request, stop); },
        [this](card::HttpReply reply) {
            operation_ = Operation::None;
            Credit_Card_End();
            if (reply.kind != card::HttpReply::Kind::Ok || reply.body.empty()) {
                Log("Gateway test: payment gateway is not responding" +
                    (reply.error.empty() ? std::string() : ": " + reply.error));
                MessageLine_Show(kGatewaySilentText, 5);
                return;
            }
            const std::string code = Trim(card::Tag_Value(reply.body, "responsecode"));
            const std::string reason = Trim(card::Tag_Value(reply.body, "errortext"));
            // The gateway's responsecode tag decides the line: 1 succeeds, 2 or 3 is a decline
            // with its error code, any other value is undetermined, and no tag at all is an
            // invalid reply.
            if (code == "1") {
                MessageLine_Show("Successful ", 5);
            } else if (code == "2" || code == "3") {
                MessageLine_Show("Declined (" + Trim(card::Tag_Value(reply.body, "errorcode")) + ") " + reason, 5);
            } else if (!code.empty()) {
                MessageLine_Show("Undetermined " + reason, 5);
            } else {
                Log("Gateway test: received an invalid response");
                MessageLine_Show("Invalid response received to test", 5);
            }
        });
}

void CardPayments::Settlement_Report(CardStatus status) {
    // Used for the exchange-file batch close, with the answer line and the wait's own limit. The
    // network batch close prints through Settlement_End.
    Settlement_Print(SettlementOutcome{status, message_, timeoutRun_, gSettings.gCardBackend, gReg.gDateText});
}

}  // namespace tarvo
