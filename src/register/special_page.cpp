#include "register/special_page.h"

#include <cstdint>
#include <optional>
#include <string>

#include "common/money.h"
#include "config/constants.h"
#include "config/settings.h"
#include "data/comm_result.h"
#include "data/comm_state.h"
#include "data/data_state.h"
#include "data/log.h"
#include "inventory/document_helpers.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "office/cash_office.h"
#include "office/communication.h"
#include "office/opening.h"
#include "platform/desktop.h"
#include "print/office_slips.h"
#include "print/printer_output.h"
#include "register/register_keys.h"
#include "sale/key_hold.h"
#include "sale/modes.h"
#include "sale/product_entry.h"
#include "sale/sale.h"
#include "sale/sale_start.h"
#include "sale/sale_state.h"
#include "sale/suspend.h"
#include "sale/tenders.h"
#include "screen/controls.h"
#include "screen/entry_box.h"
#include "screen/messages.h"

namespace tarvo {

namespace {

// A host name as a URL may hold it without any escaping.
bool PlainHost(const std::string& host) {
    if (host.empty() || host.front() == '-' || host.front() == '.') return false;
    for (const char c : host) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '-';
        if (!ok) return false;
    }
    return true;
}

const WebPageKey* WebKey(int key) {
    if (key == 18) return &gConstants.webPageKeys.key18;
    if (key == 20) return &gConstants.webPageKeys.key20;
    return nullptr;
}

bool Usable(const WebPageKey& k) { return !k.label.empty() && PlainHost(k.host); }

void Say(Message message) { MessageLine_Show(Msg(message), 5); }

// Refuses a key in the middle of `sale` (it has lines); true when refused.
bool RefusedMidSale(const Sale& sale) {
    if (sale.LineCount() <= 0) return false;
    Say(Message::OperationNotAllowedInMidSale);
    return true;
}

// The manager check of an operation whose setting asks for one: the code in
// the entry box looked up (the check shows its own refusal), then the
// manager's right. True when the operation may go on.
bool ManagerAllows(bool withManager, int right) {
    if (!withManager) return true;
    Manager_Required();
    if (!gReg.gAuthorized) return false;
    if (!Manager_HasRight(gReg.gManagerIndex, right)) {
        Say(Message::ManagerNotAllowedAccess);
        return false;
    }
    return true;
}

// Key 1: a full session now; new products or clients restart the program.
void CommunicateNow(Sale& sale) {
    if (RefusedMidSale(sale)) return;
    Communicate(sale, {CommMode::Full, false}, [&sale](const CommOutcome& done) {
        if (done.result != CommResult::Done) MessageLine_Show(CommResult_Message(done.result), 5);
        // New masters ask for the restart whatever else the session did.
        if (done.mastersChanged) Restart_WhenNoSale(sale.State());
    });
}

void CardBatchClose(const Sale& sale) {
    if (RefusedMidSale(sale)) return;
    Cards().Card_Settlement(sale.State());
}

void LogoutKey(Sale& sale) {
    if (RefusedMidSale(sale)) return;
    if (sale.State().suspended) {
        Say(Message::NotAllowedThereIsASuspendedTransaction);
        return;
    }
    Logout(sale);
}

void DepositForm(const Sale& sale, int mode) {
    if (RefusedMidSale(sale)) return;
    Forms().DepositForm_Show(mode);
}

// Keys 7 and 8: the typed amount deposited to the safe or the bank, and its
// slip. Anything but one plain amount above 0 that fits its columns is
// refused whole; a deposit the journal could not take has said why and
// prints nothing.
void Deposit(const Sale& sale, bool toSafe) {
    if (RefusedMidSale(sale)) return;
    const std::string entry = Screen().Text(kEntryBox);
    if (entry.empty()) {
        Say(Message::InvalidEntry);
        return;
    }
    if (gSettings.gSystemPageText.empty()) {
        Say(Message::DepositNotConfigured);
        return;
    }
    const std::optional<Money> amount = DepositAmount_Read(entry);
    if (!amount) {
        Say(Message::InvalidEntry);
        return;
    }
    gReg.gEnteredAmount = *amount;
    const std::int32_t recNo = toSafe ? DepositSafe_Save() : DepositBank_Save();
    if (recNo == 0) return;
    Say(Message::DepositCompleted);
    Printout_Spooled(
        [toSafe, recNo] {
            if (toSafe)
                Deposit_PrintSafe(recNo);
            else
                DepositBank_Print(recNo);
        },
        [] {
            if (gPrint.gPrintStatus != PrintStatus::Printed) Say(Message::PrinterErrorUnableToPrint);
        });
}

// Key 13: the drawer opened without a sale. A drawer that did not open
// leaves no record.
void DrawerOpen(const Sale& sale) {
    if (RefusedMidSale(sale)) return;
    const bool withManager = gSettings.gSystemOption500;
    if (!ManagerAllows(gSettings.gSystemOption500, 1)) return;
    // The kick waits for its printer on the register's runner, every key
    // locked; the drawer is recorded once it is known to have opened.
    Printout_Spooled([] { Drawer_Open(); },
                     [withManager] {
                         if (!withManager) Say(Message::DrawerOpened);
                         if (gPrint.gPrintStatus != PrintStatus::Printed) {
                             Say(Message::PrinterErrorUnableToPrint);
                             return;
                         }
                         if (Drawer_Save() != 0 && withManager) Say(Message::DrawerOpened);
                     });
}

void CancelSale(Sale& sale) {
    if (sale.LineCount() == 0) {
        Say(Message::InvalidEntry);
        return;
    }
    if (sale.State().cardInSale) {
        Say(Message::InvalidEntryPendingCreditCardTransaction);
        return;
    }
    if (!ManagerAllows(gSettings.gSystemOption515, 4)) return;
    Sale_Cancel(sale);
}

// Key 15: exchange mode on or off, also mid sale.
void ExchangeMode(Sale& sale) {
    if (ManagerAllows(gSettings.gSystemOption510, 3)) {
        const bool on = sale.ToggleExchangeMode();
        Department_SetDefaultKey(sale);
        Say(on ? Message::ExchangeMode : Message::ExchangeModeDisabled);
    }
    Mode_Display(sale);
}

// Key 16: return mode on or off, always on a fresh sale.
void ReturnMode(Sale& sale) {
    if (RefusedMidSale(sale)) return;
    if (ManagerAllows(gSettings.gSystemOption510, 3)) {
        const bool wasReturn = sale.State().returnMode;
        Sale_Start(sale);
        sale.SetReturnMode(!wasReturn);
        Department_SetDefaultKey(sale);
        Say(wasReturn ? Message::ReturnModeDisabled : Message::ReturnMode);
    }
    Mode_Display(sale);
}

// Keys 18 and 20: the store's web page in the desktop's browser, once the
// Internet answers (dialling first when it does not). Without it the cashier
// is told so and the register goes on.
void WebPage(const Sale& sale, int key) {
    if (RefusedMidSale(sale)) return;
    const std::string address = WebPage_Address(key);
    if (address.empty()) return;
    Say(Message::RequestInProgressPleaseWait);
    // The check and the dial-up wait on the register's runner with every key
    // locked; the browser starts once they have answered.
    Keys_Hold();
    Transfer().Connect_Start([address](ConnectResult result) {
        Keys_Release();
        if (!Connected(result)) {
            ProgramLog().Write(1, "Special_Process: no Internet connection for " + address);
            Screen().SetText(kMessageLine, "");
            Screen().MessageBox("You require a default dialup connection to the Internet in this computer.");
            return;
        }
        if (!Browser_Open(gConstants.browser, address)) {
            MessageLine_Show("Error: The Web Browser Could Not Be Started - See Log", 5);
            ProgramLog().Write(1, "Special_Process: no browser could be started for " + address);
            return;
        }
        Screen().SetText(kMessageLine, "");
    });
}

// Key 21: suspends the sale in progress, or recalls the suspended one into
// an empty sale.
void SuspendOrRecall(Sale& sale) {
    if (!sale.State().suspended) {
        if (sale.LineCount() == 0)
            Say(Message::InvalidEntryNothingToSuspend);
        else
            Suspend_Store(sale);
        return;
    }
    if (RefusedMidSale(sale)) return;
    Suspend_Recall(sale);
}

// Key 23: asks for the paid-out amount (Enter in prompt state 1 pays it out).
void PaidOut(Sale& sale) {
    if (RefusedMidSale(sale)) return;
    if (gSettings.gSystemOption525 && Screen().Text(kEntryBox).empty()) {
        Say(Message::ManagerAuthorizationRequired);
        return;
    }
    if (ManagerAllows(gSettings.gSystemOption525, 6)) {
        gReg.gPromptState = PromptState::PaidOut;
        Say(Message::TypeAmountAndPressEnter);
    }
    Mode_Display(sale);
}

// Key 24: asks for the cash over or short, or with setting 270 for the
// counted cash of the first payment key; the question stays until replaced.
void Declaration() {
    if (gSettings.gReportOption)
        MessageLine_Show(Msg(Message::EnterAmountFor) + gTender.gPaymentListName[1], 0);
    else
        MessageLine_Show(Msg(Message::EnterAmountOfCashOverPlusOrShortMinus), 0);
    gReg.gPromptState = PromptState::Declaration;
}

}  // namespace

void WebPageKeys_Caption(TextTables& tables) {
    for (const int key : {18, 20}) {
        const WebPageKey& k = *WebKey(key);
        const bool usable = Usable(k);
        if (!usable && !k.host.empty() && !PlainHost(k.host))
            ProgramLog().Write(1, "WebKey" + std::to_string(key) + "Host \"" + k.host +
                                      "\" is not a plain host name; the key stays off");
        for (int language : {1, 2}) tables.SoftKeyCaptions[5][key][language] = usable ? k.label : std::string();
    }
}

std::string WebPage_Address(int key) {
    const WebPageKey* k = WebKey(key);
    if (!k || !Usable(*k)) return {};
    std::string address = "https://" + k->host;
    if (key == 20) address += ":443/Start.do?webid=1";
    return address;
}

bool Manager_HasRight(int index, int right) {
    const auto& table = gData.ManagerTable;
    if (index <= 0 || static_cast<std::size_t>(index) >= table.size() || right < 1) return false;
    const std::string& rights = table[static_cast<std::size_t>(index)].ManagerRights;
    return static_cast<std::size_t>(right) <= rights.size() && rights[static_cast<std::size_t>(right - 1)] == '1';
}

void Special_Process(Sale& sale, int key) {
    switch (key) {
    case 1: CommunicateNow(sale); break;
    case 2: CardBatchClose(sale); break;
    case 4: LogoutKey(sale); break;
    case 5: DepositForm(sale, 1); break;
    case 6: DepositForm(sale, 2); break;
    case 7: Deposit(sale, true); break;
    case 8: Deposit(sale, false); break;
    case 9: DepositForm(sale, 3); break;
    case 10: DepositForm(sale, 4); break;
    case 13: DrawerOpen(sale); break;
    case 14: CancelSale(sale); break;
    case 15: ExchangeMode(sale); break;
    case 16: ReturnMode(sale); break;
    case 18:
    case 20:
        // The check and the dial-up share the line with a session running.
        if (!Session_RefusesBackOfficeKey()) WebPage(sale, key);
        break;
    case 21: SuspendOrRecall(sale); break;
    case 22: DEA_AddNumber("-"); break;
    case 23: PaidOut(sale); break;
    case 24: Declaration(); break;
    default: break;
    }
}

}  // namespace tarvo
