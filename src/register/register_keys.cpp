#include "register/register_keys.h"
#include "office/cash_office.h"
#include "print/printer_output.h"
#include "screen/controls.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "card/card_data.h"
#include "common/fields.h"
#include "common/money.h"
#include "common/numbers.h"
#include "config/settings.h"
#include "config/text_tables.h"
#include "data/comm_result.h"
#include "data/comm_state.h"
#include "data/data_state.h"
#include "data/log.h"
#include "data/lookups.h"
#include "kernel/register_state.h"
#include "office/communication.h"
#include "office/opening.h"
#include "office/time_clock.h"
#include "online/online_page.h"
#include "print/office_slips.h"
#include "register/line_entry.h"
#include "register/print_page.h"
#include "register/prompt_line.h"
#include "register/special_page.h"
#include "register/system_page.h"
#include "register/total_key.h"
#include "sale/clients.h"
#include "sale/entry_helpers.h"
#include "sale/key_hold.h"
#include "sale/modes.h"
#include "sale/pending_request.h"
#include "sale/product_entry.h"
#include "sale/sale_save.h"
#include "sale/sale_shown.h"
#include "sale/sale_start.h"
#include "sale/sale_state.h"
#include "sale/sale_view.h"
#include "sale/sales_page.h"
#include "sale/tenders.h"
#include "sale/totals.h"
#include "screen/entry_box.h"
#include "screen/messages.h"
#include "screen/panels.h"
#include "screen/receipt_area.h"
#include "screen/receipt_grid.h"

namespace tarvo {

namespace {

// A message of the table on the message line, 5 seconds unless told.
void Say(Message message, int seconds = 5) { MessageLine_Show(Msg(message), seconds); }
void MessageLine_Clear() { Screen().SetText(kMessageLine, ""); }
std::string Entry() { return Screen().Text(kEntryBox); }
void EntryFocus() { Screen().SetFocus(kEntryBox); }

// Font size of a department key by the longer of its two caption lines.
int DepartmentKeyFontSize(std::size_t longest) {
    if (longest <= 7) return 13;
    if (longest == 8) return 12;
    if (longest == 9) return 11;
    return 10;
}

// ---- line operations -------------------------------------------------------------

// After the last line was dropped or a line deleted: the newest lines stay
// in view, an empty sale starts over, the grid and the totals follow.
void AfterLineRemoved(Sale& sale) {
    if (sale.LineCount() == 0) {
        Screen().SetEnabled(kPaymentKey, false);
        SaleCounters_Reset(sale);
    }
    sale.ShowLines();
    Totals_Update(sale);
}

// An approved card tender must never be taken out of the sale by removing
// lines under it.
bool RefusedForCard(const SaleState& s) {
    if (!s.cardInSale) return false;
    Say(Message::InvalidEntryPendingCreditCardTransaction);
    return true;
}

void VoidLast(Sale& sale) {
    const SaleState& s = sale.State();
    if (s.itemCount == 0 || IsFetchedOrderMode(s.mode)) {
        Say(Message::InvalidEntry);
        return;
    }
    if (IsPurchaseMode(s.mode) || gSettings.gVoidLastReenters != 1) {
        sale.RemoveLine(sale.LineCount());
        AfterLineRemoved(sale);
    } else {
        // The last line is entered again as a void line at its own price.
        const SaleLine last = sale.Line(sale.LineCount());
        if (last.quantity <= 0) {  // already a void or return line
            Say(Message::InvalidEntry);
            return;
        }
        const std::optional<ProductMatch> found = Product_Find(sale.UseCaseLetter(last.key));
        if (!found) {
            Say(Message::NotFound);
            return;
        }
        sale.VoidNext(last.quantity);
        gData.gManualPrice = true;
        gData.gManualPriceValue = last.unitPrice;
        Screen().SetText(kEntryBox, last.unitPrice.TextDisplay());
        // A void line added voids its kit's components too.
        Line_Add(sale, *found,
                 Line_PendingRequest(s, gData, s.lineKind == "P" ? LineKind::Product : LineKind::Department));
        gData.gManualPrice = false;
        Mode_Display(sale);
    }
    sale.ForgetTenders();
    Change_Display(sale);
    Total_Activate(sale);
}

void Void(Sale& sale) {
    const SaleState& s = sale.State();
    if (IsFetchedOrderMode(s.mode)) return;
    if (!s.serverDocNumber.empty()) {
        // Part of the document is on the back office already, its lines
        // numbered by their place here: taking one out would renumber the rest.
        ProgramLog().Write(1, "Void refused: document " + s.serverDocNumber + " is partly on the server");
        Say(Message::InvalidEntry);
        return;
    }
    if (!IsPurchaseMode(s.mode) && gSettings.gVoidLastReenters == 1) {
        // Void mode: the next product entered becomes a void line.
        switch (sale.ToggleVoidMode()) {
        case Sale::VoidModeChange::Cancelled: Say(Message::VoidModeCancelled); break;
        case Sale::VoidModeChange::Started: Say(Message::VoidMode); break;
        case Sale::VoidModeChange::Refused: Say(Message::InvalidEntry); break;
        }
        Mode_Display(sale);
        return;
    }
    const std::string entry = Entry();
    double number = 0;
    if (!entry.empty())
        number = std::trunc(Num_Val(entry));
    else if (const int highlighted = Receipt_HighlightedLine(sale))
        number = highlighted;
    else {
        Say(Message::InvalidEntryLineNoToVoidIsRequired);
        return;
    }
    if (number < 1 || number > s.itemCount) {
        Say(Message::InvalidEntry);
        return;
    }
    sale.RemoveLine(static_cast<int>(number));
    AfterLineRemoved(sale);
}

// The Clock key's own refusals (the message table has no text for them).
std::string ClockRefusal(bool notANumber) {
    if (TextLanguage(gSettings) == 2)
        return notANumber ? "Num\xE9ro de Caissier Non Num\xE9rique - Pointage Impossible"
                          : "Erreur: Pointage Non Enregistr\xE9";
    return notANumber ? "Cashier Number Is Not a Number - Cannot Clock" : "Error: Clock Not Recorded";
}

// The Clock key: the typed log-in code clocks its cashier in, or out when in.
void ClockInOut(Sale& sale) {
    if (sale.LineCount() > 0) {
        Say(Message::OperationNotAllowedInMidSale);
        return;
    }
    const std::string entry = Entry();
    if (entry.empty()) {
        MessageLine_Show("", 5);
        return;
    }
    const std::optional<std::int32_t> found = Cashier_FindByKey(entry);
    if (!found) {
        Say(Message::NotFound);
        return;
    }
    const CashierRow& cashier = gData.CashierTable[static_cast<std::size_t>(*found)];
    if (gReg.gBusinessDate.empty()) gReg.gBusinessDate = DateText(Reg().clock->Now());
    gReg.gEmployeeNumber = cashier.CashierNumber;
    const ClockCheck check = Clock_LoginCheck();
    if (check.result == kClockNumberRefused) {
        MessageLine_Show(ClockRefusal(true), 5);
        return;
    }
    const bool clockIn = check.result != 1;
    const std::optional<std::string> time = clockIn ? Clock_In() : Clock_Out();
    if (!time) {
        MessageLine_Show(ClockRefusal(false), 5);
        return;
    }
    MessageLine_Show(Msg(clockIn ? Message::ClockinSuccessful : Message::ClockoutSuccessful) + cashier.CashierName +
                         " " + *time,
                     5);
}

void Salesperson(Sale& sale) {
    const std::string entry = Entry();
    if (entry.empty()) {
        Say(Message::InvalidEntry);
        return;
    }
    const std::optional<std::int32_t> found = Salesman_FindByKey(entry);
    if (!found) {
        Say(Message::NotFound);
        return;
    }
    sale.TakeSalesperson(*found);
    MessageLine_Show(Msg(Message::Salesman) + " " + gData.SalesmanTable[static_cast<std::size_t>(*found)].SalesmanName,
                     5);
}

void Client(Sale& sale) {
    const std::string entry = Entry();
    if (entry.empty()) {
        ClientNumber_Prompt(sale);
        return;
    }
    const std::optional<ClientMatch> found = Client_Find(entry);
    Client_SetCurrent(found);
    if (!found) {
        Say(Message::NotFound);
        return;
    }
    Client_Process(sale);
    Totals_Update(sale);
}

// ---- entry-box keys ----------------------------------------------------------------

void Block() {
    const bool on = !gReg.gEntryMasked;
    Screen().SetPasswordChar(kEntryBox, on ? '*' : 0);
    gReg.gEntryMasked = on;
    EntryFocus();
}

void Quantity(Sale& sale) {
    const SaleState& s = sale.State();
    if (gReg.gPromptLineActive) {
        PromptInCIA_Cancel(sale);
        return;
    }
    if (gReg.gKeyPage == KeyPage::Payment) Department_SetDefaultKey(sale);
    const bool signedQuantity = s.exchangeMode || s.stockCount || IsFetchedOrderMode(s.mode) ||
                                s.mode == RegisterMode::NewPurchaseOrder;
    const double lower = signedQuantity ? -99999 : 0;
    const int line = Receipt_HighlightedLine(sale);
    if (Entry().empty()) {
        Say(Message::InvalidEntry);
    } else {
        Strip_Number();
        const std::string entry = Entry();
        const double q = Num_Val(entry);
        if (!(lower < q && q < 99999)) {
            Say(Message::InvalidEntry);
        } else if (line >= 1 && line <= s.itemCount) {
            // The new quantity is made only when the totals take it.
            SaleChange change = sale.Plan();
            SaleLine changed = sale.Line(line);
            // In the fetched-order modes the quantity counts what was scanned so far.
            changed.quantity = IsFetchedOrderMode(s.mode) ? changed.quantity + q : q;
            change.lines.emplace_back(line, std::move(changed));
            if (const std::optional<SaleTotalsResult> totals = sale.TotalsWith(change)) {
                sale.Apply(std::move(change));
                sale.TakeTotals(*totals);
            } else {
                Say(Message::InvalidEntry);
            }
            sale.ShowLines();
        } else {
            sale.TakeQuantity(q);
            MessageLine_Show(Msg(Message::Quantity) + " " + entry, 5);
        }
    }
    EntryBox_Reset();
}

// Enter in state 1: a paid-out, one plain amount other than 0, above -5000
// and at most 5000; anything else is refused and writes nothing.
void EnterPaidOut(Sale& sale) {
    const std::optional<Money> amount = PaidOutAmount_Read(Entry());
    gReg.gEnteredAmount = amount.value_or(Money());
    gReg.gPromptState = PromptState::None;
    if (!amount) {
        Say(Message::InvalidEntryOperationCancelled);
        Mode_Display(sale);
        EntryBox_Reset();
        return;
    }
    // The kick and the slip wait for their printer on the register's
    // runner, every key locked; the paid-out is told once they are out.
    auto recNo = std::make_shared<std::int32_t>(0);
    Printout_Spooled(
        [recNo] {
            const bool toScreen = gPrint.gPrintToScreen;
            Drawer_Open();
            gPrint.gPrintToScreen = toScreen;
            // A paid-out that could not be written has said why; no slip then.
            *recNo = Paidout_Save();
            if (*recNo != 0) PAIDOUT_Print(*recNo);
        },
        [&sale, recNo] {
            if (*recNo != 0) Say(Message::PaidoutCompleted);
            Mode_Display(sale);
        });
    EntryBox_Reset();
}

// The login code checked against the cashier table.
void Login_Check(Sale& sale, const std::string& entry, bool check) {
    if (check && !entry.empty()) {
        const std::int32_t found = Cashier_FindByKey(entry).value_or(0);
        if (found == 0) {
            Say(Message::NotFound);
        } else {
            const CashierRow& cashier = gData.CashierTable[static_cast<std::size_t>(found)];
            if (cashier.CashierLevel != 1 && cashier.CashierLevel != 3) {
                Say(Message::AccessDeniedNotACashierOrSalesman);
            } else {
                gReg.gCashierIndex = found;
                gReg.gBusinessDate = DateText(Reg().clock->Now());
                Date_Set();
                if (gSettings.gAutoClockOut) {
                    gReg.gEmployeeNumber = cashier.CashierNumber;
                    if (Clock_LoginCheck().result == 0) Clock_In();
                }
                MessageLine_Clear();
                Login_OpeningBalance(sale);
            }
        }
    }
    EntryBox_Reset();
    gReg.gEntryMasked = false;
}

// Enter in state 2: the cashier's login code.
void EnterLogin(Sale& sale) {
    // Read first: the session that fetches a missing cashier table ends
    // logged out, which empties the entry box.
    const std::string entry = Entry();
    if (!gData.gNoCashiers) {
        Login_Check(sale, entry, true);
        return;
    }
    // No cashier table yet: fetch it; the code is checked once the session
    // has ended.
    // The session's window stays as it was.
    // The continuation keeps the sale until the session ends.
    Communicate(sale, {CommMode::Full, gComm.gCommHidden}, [&sale, entry](const CommOutcome& done) {
        bool check = true;
        if (done.result != CommResult::Done) {
            MessageLine_Show(CommResult_Message(done.result), 5);
            check = false;
        }
        // New masters ask for the restart whatever else the session did.
        if (done.mastersChanged) {
            Restart_WhenNoSale(sale.State());
            check = false;
        }
        // Otherwise the session may have brought the table: the code is checked.
        Login_Check(sale, entry, check);
    });
}

// Enter in state 3: the drawer's opening amount, one plain amount above 0
// and at most 5000. An opening the journal could not take has said why and
// the question stays.
void EnterOpeningAmount(Sale& sale) {
    const std::optional<Money> amount = OpeningAmount_Read(Entry());
    gReg.gEnteredAmount = amount.value_or(Money());
    if (!amount) {
        Say(Message::EnterDrawersOpeningAmountAndSelectEnter, 0);
    } else if (OpeningAmount_Save()) {
        Say(Message::CashierLoginSuccessful);
        Sale_Start(sale);
    }
    EntryBox_Reset();
}

// Enter in state 4: the drawer's cash over (+) or short (-), or the counted
// cash (setting 270): one plain amount but 0 that fits its 9 columns.
void EnterDeclaration(Sale& sale) {
    const std::optional<Money> amount = DeclaredAmount_Read(Entry());
    gReg.gEnteredAmount = amount.value_or(Money());
    if (amount) {
        // A declaration that could not be written has said why.
        if (Declare_Save() != 0) Say(Message::EntrySavedSuccessfully);
    } else {
        Say(Message::InvalidEntryOperationCancelled);
    }
    gReg.gPromptState = PromptState::None;
    Mode_Display(sale);
    EntryBox_Reset();
}

void Enter(Sale& sale) {
    if (Screen().Visible(kMessageBox)) Receipt_Show(sale.State());
    if (gReg.gPromptLineActive) {
        PromptInCIA_Enter(sale);
        return;
    }
    switch (gReg.gPromptState) {
    case PromptState::PaidOut: EnterPaidOut(sale); break;
    case PromptState::Login: EnterLogin(sale); break;
    case PromptState::OpeningAmount: EnterOpeningAmount(sale); break;
    case PromptState::Declaration: EnterDeclaration(sale); break;
    default:
        BarCode_Change(sale);
        if (!gReg.gPromptLineActive) EntryBox_Reset();
        break;
    }
}

// ---- soft keys -----------------------------------------------------------------------

void RunPage(Sale& sale, KeyPage page, int key) {
    switch (page) {
    case KeyPage::System: System_Process(sale, key); break;
    case KeyPage::Print: Print_Process(sale, key); break;
    case KeyPage::Sales: Sales_Process(sale, key); break;
    case KeyPage::Special: Special_Process(sale, key); break;
    case KeyPage::Mode: Mode_Process(sale, key); break;
    default: break;
    }
}

// The keys whose handlers keep the entry box for what they ask next.
bool KeepsEntry(KeyPage page, int key) {
    switch (page) {
    case KeyPage::Mode: return key == 5 || key == 14 || key == 15 || key == 17;
    case KeyPage::Special: return key == 22;
    case KeyPage::System: return key == 1 || key == 9 || key == 10 || key == 11;
    default: return false;
    }
}

// The page each menu page key (BSys 1-6) opens.
constexpr KeyPage kMenuPages[] = {KeyPage::System, KeyPage::Mode,    KeyPage::Extras,
                                  KeyPage::Print,  KeyPage::Special, KeyPage::Sales};

}  // namespace

int SoftKeyGroupOfPage(KeyPage page) {
    switch (page) {
    case KeyPage::System: return 1;
    case KeyPage::Mode: return 2;
    case KeyPage::Extras: return 3;
    case KeyPage::Print: return 4;
    case KeyPage::Special: return 5;
    case KeyPage::Sales: return 6;
    default: return 0;
    }
}

void BDep_Click(Sale& sale, int page) {
    Caption_Reset();
    ScreenModel& s = Screen();
    if (page >= 1 && page <= 8 && !s.Caption(ControlId{Control::BDep, page}).empty()) {
        const std::uint32_t colour = ColourValue(gSettings.gPageColour[static_cast<std::size_t>(page - 1)]);
        gReg.gKeyPage = DepartmentPage(page);
        for (int k = 1; k <= 24; ++k) {
            const DepartmentKey& d = gSettings.Departments[static_cast<std::size_t>(k + 24 * (page - 1))];
            const ControlId key = SoftKey(k);
            s.SetBackColour(key, colour);
            s.SetCaption(key, d.Caption1 + "\r\n" + d.Caption2);
            s.SetEnabled(key, true);
            s.SetFontSize(key, DepartmentKeyFontSize(std::max(d.Caption1.size(), d.Caption2.size())));
        }
        if (gReg.gReceiptAreaContent != ReceiptAreaContent::Grid) Receipt_Show(sale.State());
    }
    EntryBox_Reset();
}

void BSys_Click(Sale& sale, int index) {
    if (index < 1 || index > 6) return;
    const SaleState& sl = sale.State();
    ScreenModel& s = Screen();
    if (index == 1 && !gSettings.gSystemPageCode.empty()) {
        const std::string entry = Entry();
        if (entry.empty()) {
            Say(Message::SystemPasswordRequired);
            EntryFocus();
            return;
        }
        s.SetText(kEntryBox, "");
        if (entry != gSettings.gSystemPageCode) {
            Say(Message::SystemPasswordRequired);
            return;
        }
    }
    if (index == 3) {
        if (!gSettings.gExtrasPageOn) {
            EntryFocus();
            return;
        }
        if (gSettings.gExtrasNeedsManager) {
            Manager_Required();
            s.SetText(kEntryBox, "");
            if (!gReg.gAuthorized) {
                Say(Message::ManagerAuthorizationRequired);
                return;
            }
        }
    }
    if (index >= 4 && sl.stockCount) return;

    Caption_Reset();
    const std::uint32_t colour = ColourValue(gSettings.gMenuKeyColour);
    const int language = TextLanguage(gSettings);
    const bool french = gSettings.gLanguage != 1;
    for (int k = 1; k <= 24; ++k) {
        std::string caption = SoftKeyCaption(gConstants.tables, index, k, language);
        if (index == 5 && k == 2 && !gSettings.gCardEnabled) caption.clear();
        if (index == 5 && k == 21) {
            if (sl.mode != RegisterMode::Sales && sl.mode != RegisterMode::Training)
                caption.clear();
            else if (sl.suspended)
                caption = french ? "Rappel" : "Recall";
            else
                caption = french ? "Suspendre" : "Suspend";
        }
        const ControlId key = SoftKey(k);
        s.SetBackColour(key, colour);
        s.SetCaption(key, caption);
        if (index == 3) s.SetFontSize(key, 10);
        s.SetEnabled(key, !Trim(caption).empty());
    }
    if (gReg.gReceiptAreaContent != ReceiptAreaContent::Grid) Receipt_Show(sl);
    gReg.gKeyPage = kMenuPages[index - 1];
    if (index == 3) Online_Stock_SetButton();
    if (index == 6 && !sl.change.IsZero()) MessageLine_Clear();
    EntryFocus();
}

bool PaymentPage_Open(Sale& current) {
    const SaleState& sale = current.State();
    if (sale.stockCount) return false;
    if (ReceiptView* view = Receipt_ViewOf(current)) view->selectedLine = 0;
    MessageLine_Clear();
    Totals_Update(current);
    if (sale.total < Money() && !sale.returnMode && !sale.exchangeStarted) {
        // A refund outside return and exchange: the page stays as it was.
        Say(Message::ReturnExchangeIsNotAuthorized);
        return false;
    }
    gReg.gKeyPage = KeyPage::Payment;
    Summary_Show(sale);
    PaymentButtons_Show();
    // The tender rows show the balance due worked out from the total.
    Payment_Display(current);
    Change_Display(current);
    ScreenModel& s = Screen();
    if (gSettings.gCardBackend != CardBackend::Terminal && gSettings.gCardEnabled) {
        s.SetCaption(SoftKey(23), Msg(Message::ManualCreditCard));
        s.SetEnabled(SoftKey(23), true);
    }
    s.SetCaption(SoftKey(24), Msg(Message::DeletePayment));
    s.SetEnabled(SoftKey(24), true);
    EntryBox_Reset();
    return true;
}

void mDept_Click(Sale& sale, int key) {
    if (key < 1 || key > 24) return;
    const KeyPage page = gReg.gKeyPage;
    bool keepEntry = false;
    if (const int department = DepartmentNumber(page); department != 0) {
        Department_Process(sale, key + 24 * (department - 1));
    } else if (page == KeyPage::Extras) {
        Online().Online_Process(sale, key);
    } else if (page == KeyPage::Payment) {
        Payment_Process(sale, key);
    } else if (const int group = SoftKeyGroupOfPage(page); group != 0) {
        bool run = true;
        if (gConstants.tables.SoftKeyFlags[static_cast<std::size_t>(group)][static_cast<std::size_t>(key)] == "1") {
            Manager_Required();
            run = gReg.gAuthorized;
        }
        if (run) {
            RunPage(sale, page, key);
            keepEntry = KeepsEntry(page, key);
        }
        // A refused manager code is emptied like any other entry.
    }
    if (gReg.gCardAmountPending)
        gReg.gCardAmountPending = false;  // the proposed card amount stays
    else if (!keepEntry)
        EntryBox_Reset();
}

void BOp_Click(Sale& sale, int index) {
    const SaleState& s = sale.State();
    if (s.stockCount) return;
    if ((index == 1 || index == 2) && RefusedForCard(s)) {
        EntryBox_Reset();
        return;
    }
    if ((index == 1 || index == 2 || index == 8) && gReg.gKeyPage == KeyPage::Payment) Department_SetDefaultKey(sale);
    switch (index) {
    case 1: VoidLast(sale); break;
    case 2: Void(sale); break;
    case 3: ClockInOut(sale); break;
    case 4: Salesperson(sale); break;
    case 5: Aux_Client(); return;
    case 6: Client(sale); break;
    case 7: Aux_Product(); return;
    case 8:
        if (Entry().empty())
            Say(Message::InvalidEntry);
        else
            Product_EnterCode(sale, Entry());
        break;
    default: return;
    }
    EntryBox_Reset();
}

bool Session_RefusesBackOfficeKey() {
    if (!gComm.gSessionRunning) return false;
    MessageLine_Show(CommResult_Message(CommResult::NotRun), 5);
    return true;
}

void Button_Click(const ControlId& id) {
    // A touch that still reaches the register while a wait holds the keys
    // (they are drawn disabled) does nothing either.
    if (Keys_Held()) {
        Keys_Refuse();
        return;
    }
    const int i = id.index;
    // The touch works on the register's sale, taken here once.
    Sale& sale = CurrentSale();
    // A touch during the pause after a sale belongs to the next sale.
    if (!(gReg.gPromptLineActive && gReg.gPromptLine == kPrintoutQuestion)) SaleEnd_Hurry(sale);
    switch (id.name) {
    case Control::BDep: BDep_Click(sale, i); break;
    case Control::BSys: BSys_Click(sale, i); break;
    case Control::BPayment: PaymentPage_Open(sale); break;
    case Control::mDept: mDept_Click(sale, i); break;
    case Control::BOp: BOp_Click(sale, i); break;
    case Control::BReg: BReg_Click(sale, i); break;
    case Control::mTotalRegister: mTotalRegister_Click(sale); break;
    case Control::RT_Down: RT_Down_Click(Reg().receipt, sale.State()); break;
    case Control::Rt_Up: Rt_Up_Click(Reg().receipt, sale.State()); break;
    case Control::mNumeric: mNumeric_Click(i); break;
    default: break;
    }
}

void BReg_Click(Sale& sale, int index) {
    switch (index) {
    case 1: Block(); break;
    case 2: EntryBox_Reset(); break;
    case 3: Quantity(sale); break;
    case 4: Enter(sale); break;
    default: break;
    }
}

void BarCode_Change(Sale& sale) {
    if (gReg.gPromptLineActive) return;
    if (gReg.gBusinessDate.empty() && gReg.gPromptState == PromptState::Login) {
        // Nobody has logged in today: what was typed is a login code.
        BReg_Click(sale, RegKey::Enter);
        return;
    }
    std::string text = Screen().Text(kEntryBox);
    if (!text.empty() && text[0] != '%') {
        Product_EnterCode(sale, text);
    } else if (!text.empty() && gSettings.gCardEnabled && sale.LineCount() > 0 && !sale.State().total.IsZero()) {
        // A card swipe. The track data never stays on the screen.
        Screen().SetText(kEntryBox, "");
        if (sale.State().cardInSale) {
            Cards().Credit_Card_Display_Response(CardStatus::SecondCard);
        } else {
            // A refund the payment page refuses takes no card either.
            const bool taken = PaymentPage_Open(sale);
            if (taken) {
                const SwipedCard swiped = Cards().Card_ParseSwipe(text);
                CardRequest& card = gReg.gCardRequest;
                card.gCardEntry = CardEntry::Swiped;
                card.gCardNumber = swiped.number;
                card.gCardName = swiped.name;
                card.gCardExpiry = swiped.expiry;
            }
            // The track is kept here no longer than the parser needs it.
            card::Wipe(text);
            if (taken) {
                if (gReg.gCardRequest.gCardNumber.empty()) {
                    Cards().Credit_Card_Display_Response(CardStatus::NoCardNumber);
                } else {
                    const CardStatus status = Cards().Card_TypeFind(gReg.gCardRequest.gCardNumber);
                    if (status == CardStatus::Approved) {
                        // The prompt line proposes the amount in the entry box.
                        Credit_Card_PromptAmount(sale.State());
                        return;
                    }
                    Cards().Credit_Card_Display_Response(status);
                }
            }
        }
    }
    Mode_Display(sale);
    EntryBox_Reset();
}

}  // namespace tarvo
