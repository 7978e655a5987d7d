#include "register/prompt_line.h"

#include <optional>
#include <string>

#include "backoffice/online_state.h"
#include "common/fields.h"
#include "common/money.h"
#include "common/numbers.h"
#include "config/settings.h"
#include "data/data_state.h"
#include "data/lookups.h"
#include "inventory/adjustments.h"
#include "inventory/purchases.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "online/price_change.h"
#include "online/shipping_export.h"
#include "print/printer_output.h"
#include "register/total_key.h"
#include "sale/clients.h"
#include "sale/entry_helpers.h"
#include "sale/modes.h"
#include "sale/sale.h"
#include "sale/sale_save.h"
#include "sale/sale_shown.h"
#include "sale/sale_start.h"
#include "sale/sale_state.h"
#include "sale/tenders.h"
#include "sale/totals.h"
#include "screen/controls.h"
#include "screen/entry_box.h"
#include "screen/messages.h"
#include "screen/panels.h"
#include "screen/receipt_area.h"

namespace tarvo {

namespace {

constexpr ControlId kCancelKey{Control::BReg, 3};
constexpr ControlId kClockKey{Control::BOp, 3};
constexpr ControlId kScrollKeys[] = {{Control::Rt_Up, 0}, {Control::RT_Down, 0}};

// A purchase line's note holds 21 characters, a tender's reference 20.
constexpr std::size_t kNoteLength = 21;
constexpr std::size_t kReferenceLength = 20;

// With the keyboard hints on, the register keys keep their captions.
bool KeyHints() { return gSettings.gKeyboardHints != 0; }

void Say(Message message) { MessageLine_Show(Msg(message), 5); }
void ClearEntry() { Screen().SetText(kEntryBox, ""); }
void ClearMessageLine() { Screen().SetText(kMessageLine, ""); }
// The entry box emptied and holding the keys again.
void EntryReady() {
    ClearEntry();
    Screen().SetSelStart(kEntryBox, 0);
    Screen().SetFocus(kEntryBox);
}

// A money answer must be one plain decimal number (sign, digits, at most one
// point, blanks around it): "1,234.50", "1.2.3" or "12abc" are refused, never
// read as far as they look like a number. The cash office reads its amounts
// by the same rule.
std::optional<Money> PlainAmount(const std::string& text) { return PlainAmount_Read(text); }

// An expiry MMYY: four digits, the month 01 to 12, any year.
bool ValidExpiry(const std::string& text) {
    if (text.size() != 4) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    const std::string month = text.substr(0, 2);
    return month >= "01" && month <= "12";
}

// The amount question, the balance due of `s` in the entry box to confirm or
// cancel, not to edit.
void AmountQuestion_Show(const SaleState& s) {
    MessageLine_Show(Msg(Message::ConfirmAmountOfCharge), 0);
    Screen().SetText(kEntryBox, s.balanceDue.TextDisplay());
    PromptInCIA_Show(kCardAmountQuestion);
    Screen().SetEnabled(kEntryBox, false);
}

// The entry box cleaned for a note or a reference, blanks trimmed.
std::string CleanedText() {
    Strip_Text();
    return Trim(Screen().Text(kEntryBox));
}

}  // namespace

// ---- showing and hiding -----------------------------------------------------------------

int PromptInCIA_Show(int question) {
    ScreenModel& s = Screen();
    gReg.gPromptLine = static_cast<std::int16_t>(question);
    gReg.gEnteredAmount = Money();
    Buttons_Lock();
    // Locked at level 0 the Clock key stays usable for somebody not logged
    // in; a pending question leaves nothing but its answer and Cancel.
    s.SetEnabled(kClockKey, false);
    if (!KeyHints()) s.SetCaption(kCancelKey, "Cancel");
    s.SetEnabled(kCancelKey, true);
    gReg.gCardBusy = false;
    gReg.gPromptLineActive = true;
    // The card number's question draws its answer masked, as a swipe is.
    if (!gReg.gEntryMasked && !gReg.gLoggedOut) s.SetPasswordChar(kEntryBox, question == 2 ? '*' : 0);
    s.SetEnabled(kEntryBox, true);
    s.SetSelStart(kEntryBox, static_cast<int>(s.Text(kEntryBox).size()));
    s.SetFocus(kEntryBox);
    return 0;
}

void PromptInCIA_Hide() {
    ScreenModel& s = Screen();
    gReg.gCardBusy = false;
    if (!KeyHints()) s.SetCaption(kCancelKey, gSettings.gLanguage == 1 ? "Quantity" : "Quantite");
    Buttons_Unlock();
    // The amount question disables the entry box; no question leaves it so.
    s.SetEnabled(kEntryBox, true);
    gReg.gPromptLineActive = false;
}

namespace {

// Sets the question, writes its message on the message line (no time-out),
// empties the entry box and opens the prompt line.
void Ask(int question, Message message) {
    MessageLine_Show(Msg(message), 0);
    ClearEntry();
    PromptInCIA_Show(question);
}

// The same question again after a refusal: the entry box emptied, the
// refusal left on the message line.
void AskAgain() {
    ClearEntry();
    PromptInCIA_Show(gReg.gPromptLine);
}

}  // namespace

// ---- openers ----------------------------------------------------------------------------

void Credit_Card_PromptAmount(const SaleState& sale) { AmountQuestion_Show(sale); }

void Credit_Card_PromptCardNumber() { Ask(2, Message::InputCreditCardNumber); }
void Credit_Card_PromptCardExpiry() { Ask(3, Message::InputCardExpiryDateMMYY); }
void Credit_Card_PromptAddress() { Ask(4, Message::InputCardHolderStreetAddress); }
void Credit_Card_PromptZip() { Ask(5, Message::InputCardHolderZipCode); }

void MessageWithEnterToEnd_Show() {
    MessageAll_Hide();
    PromptInCIA_Show(6);
    MessageLine_Show(Screen().Text(kMessageLine) + " " + Msg(Message::PressEnterOrCancelToContinue), 0);
    Screen().SetFontSize(kGreeting, 15);
    Greeting_Show();
}

void Caption_Reset() {
    for (int k = 1; k <= 24; ++k) Screen().SetFontSize(ControlId{Control::mDept, k}, 11);
}

void ClientNumber_Prompt(Sale& sale) {
    gReg.gPromptLine = 7;
    gReg.gPromptState = PromptState::ClientNumber;
    Mode_Display(sale);
    Ask(7, Message::InputClientNumberAndSelectEnter);
}

// ---- Enter ------------------------------------------------------------------------------

namespace {

// Each answer by question; false when the question stops short (the
// receipt's scroll keys are then left as they are).
bool CardAmount(Sale& sale, const std::string& entry);
bool CardNumber(const std::string& entry);
bool CardExpiry(const SaleState& sale, const std::string& entry);
void CardAddress(const std::string& entry);
void CardZip(const SaleState& sale, const std::string& entry);
void ClientNumber(Sale& sale, const std::string& entry);
bool PaymentReference(Sale& sale, const std::string& entry);
void AdjustmentReason(Sale& sale, const std::string& entry);
void PurchaseCost(Sale& sale, const std::string& entry);
void PurchasePrice(Sale& sale, const std::string& entry);
void PurchaseComment(Sale& sale, const std::string& entry);
void FirstOrderNumber(const std::string& entry);
void LastOrderNumber(const std::string& entry);
void NewSellingPrice(Sale& sale, const std::string& entry);

}  // namespace

void PromptInCIA_Enter(Sale& sale) {
    const SaleState& s = sale.State();
    PromptInCIA_Hide();
    const std::string entry = Trim(Screen().Text(kEntryBox));
    bool goesOn = true;
    switch (gReg.gPromptLine) {
    case kCardAmountQuestion: goesOn = CardAmount(sale, entry); break;
    case kCardNumberQuestion: goesOn = CardNumber(entry); break;
    case 3: goesOn = CardExpiry(s, entry); break;
    case 4: CardAddress(entry); break;
    case 5: CardZip(s, entry); break;
    case 6:
        ClearMessageLine();
        Greeting_Hide();
        Summary_Show(s);
        // Whatever reached the entry box meanwhile is no answer: the next scan starts afresh.
        EntryReady();
        break;
    case 7: ClientNumber(sale, entry); break;
    case 8: goesOn = PaymentReference(sale, entry); break;
    case 9: AdjustmentReason(sale, entry); break;
    case 10: PurchaseCost(sale, entry); break;
    case 11: PurchasePrice(sale, entry); break;
    case 12: PurchaseComment(sale, entry); break;
    case 13: FirstOrderNumber(entry); break;
    case 14: LastOrderNumber(entry); break;
    case 15: NewSellingPrice(sale, entry); break;
    case 16:
        // The next printout waiting takes this one's place.
        if (Printout_Next()) return;
        ClearMessageLine();
        Buttons_Unlock();
        Receipt_Show(s);
        SaleEnd_AfterPrintout(sale);
        break;
    default: break;
    }
    // The totals panel has no rows to scroll.
    if (goesOn && gReg.gReceiptAreaContent == ReceiptAreaContent::Totals) {
        for (const ControlId& key : kScrollKeys) {
            Screen().SetEnabled(key, false);
            Screen().SetVisible(key, false);
        }
    }
}

namespace {

bool CardAmount(Sale& sale, const std::string& entry) {
    const SaleState& s = sale.State();
    // A card's second track arriving in the entry box is no answer.
    if (!entry.empty() && entry[0] == ';') {
        AmountQuestion_Show(s);
        return false;
    }
    const std::optional<Money> amount = entry.empty() ? Money() : PlainAmount(entry);
    if (!amount) {
        Say(Message::InvalidEntry);
        Screen().SetText(kEntryBox, s.balanceDue.TextDisplay());
        PromptInCIA_Show(gReg.gPromptLine);
        Screen().SetEnabled(kEntryBox, false);
        return true;
    }
    CardRequest& card = gReg.gCardRequest;
    card.gCardAmount = *amount;
    if (amount->IsZero()) {
        card.gCardNumber.clear();
        Say(Message::InvalidEntryOperationCancelled);
        ClearEntry();
        return true;
    }
    Cards().Card_Charge(sale, card);
    return true;
}

bool CardNumber(const std::string& entry) {
    CardRequest& card = gReg.gCardRequest;
    card.gCardNumber = entry;
    if (entry.empty()) {
        Say(Message::InvalidEntryOperationCancelled);
        ClearEntry();
        return false;
    }
    const CardStatus status = Cards().Card_TypeFind(entry);
    if (status == CardStatus::Approved) {
        Credit_Card_PromptCardExpiry();
    } else {
        card.gCardNumber.clear();
        Cards().Credit_Card_Display_Response(status);
        AskAgain();
    }
    return true;
}

bool CardExpiry(const SaleState& sale, const std::string& entry) {
    CardRequest& card = gReg.gCardRequest;
    if (entry.empty()) {
        Say(Message::InvalidEntryOperationCancelled);
        ClearEntry();
        return false;
    }
    card.gCardExpiry = entry;
    if (!ValidExpiry(entry)) {
        card.gCardExpiry.clear();
        Say(Message::InvalidEntryInputCardExpiryDateMMYY);
        AskAgain();
        return true;
    }
    // The card-authorisation program reads the expiry as YYMM.
    if (gSettings.gCardBackend == CardBackend::ExchangeFiles)
        card.gCardExpiry = entry.substr(2, 2) + entry.substr(0, 2);
    if (gSettings.gCardAvs) {
        Credit_Card_PromptAddress();
    } else {
        card.gCardEntry = CardEntry::Keyed;
        AmountQuestion_Show(sale);
    }
    return true;
}

void CardAddress(const std::string& entry) {
    gReg.gCardRequest.gCardAddress = entry;
    if (!entry.empty()) {
        Credit_Card_PromptZip();
    } else {
        Say(Message::InvalidEntryInputCardHolderStreetAddress);
        AskAgain();
    }
}

void CardZip(const SaleState& sale, const std::string& entry) {
    CardRequest& card = gReg.gCardRequest;
    card.gCardZip = entry;
    if (!entry.empty()) {
        ClearMessageLine();
        card.gCardEntry = CardEntry::Keyed;
        AmountQuestion_Show(sale);
    } else {
        Say(Message::InvalidEntryInputCardHolderZipCode);
        AskAgain();
    }
}

void ClientNumber(Sale& sale, const std::string& entry) {
    if (!entry.empty()) {
        const std::optional<ClientMatch> found = Client_Find(entry);
        Client_SetCurrent(found);
        if (!found) {
            ClearEntry();
            Say(Message::NotFound);
        } else {
            // As the Client key attaches a typed client.
            Client_Process(sale);
            Totals_Update(sale);
        }
    } else {
        ClearEntry();
        ClearMessageLine();
    }
    gReg.gPromptState = PromptState::None;
    Mode_Display(sale);
}

bool PaymentReference(Sale& sale, const std::string& entry) {
    if (entry.empty()) {
        // No reference, no tender.
        Payment_Process(sale, PaymentKey::RemoveLast);
        Say(Message::InvalidEntry);
        ClearEntry();
        return false;
    }
    sale.SetTenderReference(CleanedText().substr(0, kReferenceLength));
    ClearMessageLine();
    Total_Activate(sale);
    EntryBox_Reset();
    return true;
}

void AdjustmentReason(Sale& sale, const std::string& entry) {
    if (sale.TakeAdjustmentReason(entry))
        Adjustment_Start(sale);
    else
        Adjustment_Cancel(sale);
}

void PurchaseCost(Sale& sale, const std::string& entry) {
    ClearMessageLine();
    if (entry.empty()) {
        // No cost: the new line is dropped.
        sale.DropNewestLine();
        if (sale.LineCount() > 0)
            Purchase_AddProduct(sale);
        else
            Purchase_CancelProduct(sale);
        return;
    }
    const std::optional<Money> cost = PlainAmount(entry);
    if (!cost) {
        Say(Message::InvalidEntry);
        AskAgain();
        return;
    }
    sale.PriceNewestLine(*cost, std::nullopt);
    ClearEntry();
    if (gSettings.gAskPurchasePrice) {
        Purchase_PromptPrice();
        return;
    }
    sale.PriceNewestLine(std::nullopt, Money());
    if (gSettings.gAskPurchaseComment)
        Purchase_PromptComment();
    else
        Purchase_AddProduct(sale);
}

void PurchasePrice(Sale& sale, const std::string& entry) {
    ClearMessageLine();
    Money price;
    if (!entry.empty()) {
        const std::optional<Money> typed = PlainAmount(entry);
        if (!typed) {
            Say(Message::InvalidEntry);
            AskAgain();
            return;
        }
        price = *typed;
    }
    // After a cost the price is the list price, else the unit price.
    if (gSettings.gAskPurchaseCost)
        sale.PriceNewestLine(std::nullopt, price);
    else
        sale.PriceNewestLine(price, std::nullopt);
    ClearEntry();
    if (gSettings.gAskPurchaseComment)
        Purchase_PromptComment();
    else
        Purchase_AddProduct(sale);
}

void PurchaseComment(Sale& sale, const std::string& entry) {
    ClearMessageLine();
    if (entry.empty())
        sale.SetLineNote(sale.LineCount(), std::nullopt);
    else if (sale.LineCount() > 0)
        sale.SetLineNote(sale.LineCount(), CleanedText().substr(0, kNoteLength));
    ClearEntry();
    Purchase_AddProduct(sale);
}

void FirstOrderNumber(const std::string& entry) {
    gOnline.gOrderRangeStart = entry;
    if (!entry.empty()) {
        Online_Prompt_End_Order();
    } else {
        Say(Message::InvalidEntry);
        AskAgain();
    }
}

void LastOrderNumber(const std::string& entry) {
    gOnline.gOrderRangeEnd = entry;
    if (!entry.empty()) {
        Online().Online_Service_UPS(gOnline.gOrderRangeStart, entry);
    } else {
        Say(Message::InvalidEntry);
        AskAgain();
    }
}

void NewSellingPrice(Sale& sale, const std::string& entry) {
    const std::optional<Money> price = entry.empty() ? std::nullopt : PlainAmount(entry);
    if (!price || *price < Money() || *price > Money::FromUnits(1000)) {
        Say(Message::InvalidEntry);
        AskAgain();
        return;
    }
    if (!sale.State().onlineProduct.empty()) Online_Service_ChangePrice(sale.State().onlineProduct, entry);
    Mode_PriceChange_Activate(sale);
}

}  // namespace

// ---- Cancel -----------------------------------------------------------------------------

void PromptInCIA_Cancel(Sale& sale) {
    switch (gReg.gPromptLine) {
    case 6:
        // A message is acknowledged either way.
        PromptInCIA_Enter(sale);
        return;
    case 7:
        gReg.gPromptState = PromptState::None;
        Mode_Display(sale);
        break;
    case 8:
        // The tender whose reference was asked goes.
        Payment_Process(sale, PaymentKey::RemoveLast);
        break;
    case 9:
    case 10:
    case 11:
    case 12:
        // Leaving a document's question is its empty answer: no reason
        // cancels the adjustment, no cost drops the new purchase line, no
        // price or comment finishes the line without them.
        Screen().SetText(kEntryBox, "");
        PromptInCIA_Enter(sale);
        return;
    case 13:
        // The register mode stays as it was.
        gReg.gPromptState = PromptState::None;
        Mode_Display(sale);
        Greeting_Hide();
        Receipt_Show(sale.State());
        break;
    case 15: Mode_PriceChange_Activate(sale); break;
    case 16:
        gPrint.gPrintToScreen = false;
        if (Printout_Next()) return;
        ClearMessageLine();
        Buttons_Unlock();
        Receipt_Show(sale.State());
        SaleEnd_AfterPrintout(sale);
        break;
    default: break;
    }
    // The card fields stay as they are; the next card starts them afresh.
    PromptInCIA_Hide();
    ClearMessageLine();
    // The keys go back to the entry box, empty (the amount question had disabled it).
    EntryReady();
}

// ---- the questions of the layers below ----------------------------------------------------

int PromptLine::PromptInCIA_Show(int question) { return tarvo::PromptInCIA_Show(question); }
void PromptLine::MessageWithEnterToEnd_Show() { tarvo::MessageWithEnterToEnd_Show(); }
void PromptLine::Credit_Card_PromptAmount(const SaleState& sale) { tarvo::Credit_Card_PromptAmount(sale); }
void PromptLine::Credit_Card_PromptCardNumber() { tarvo::Credit_Card_PromptCardNumber(); }
void PromptLine::Caption_Reset() { tarvo::Caption_Reset(); }

}  // namespace tarvo
