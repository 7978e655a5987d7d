#include "register/system_page.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "common/dates.h"
#include "common/money.h"
#include "config/constants.h"
#include "config/settings.h"
#include "data/comm_result.h"
#include "data/comm_state.h"
#include "data/data_state.h"
#include "data/log.h"
#include "data/master_files.h"
#include "data/transaction_files.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "office/communication.h"
#include "online/server_tasks.h"
#include "register/register_keys.h"
#include "sale/entry_helpers.h"
#include "sale/key_hold.h"
#include "sale/sale.h"
#include "sale/sale_start.h"
#include "sale/sale_state.h"
#include "screen/controls.h"
#include "screen/messages.h"
#include "transfer/outbox_pending.h"

namespace tarvo {
namespace {

void Show(const std::string& text) { MessageLine_Show(text, 5); }

// True (and the refusal shown) while the sale has lines.
bool RefusedMidSale(const Sale& sale) {
    if (sale.LineCount() <= 0) return false;
    Show(Msg(Message::OperationNotAllowedInMidSale));
    return true;
}

// Key 1: the terminal-number form over the register. The working files and
// the suspended sale belong to the terminal they were written under, so the
// number cannot change while any of them still waits to be sent or recalled.
void Terminal_Change(const Sale& sale) {
    if (RefusedMidSale(sale)) return;
    if (sale.State().suspended) {
        Show(Msg(Message::NotAllowedThereIsASuspendedTransaction));
        return;
    }
    // The outbox and its upload files are named after the terminal too.
    if (Files_UnsentAll() + Outbox_UnsentDocuments(false) > 0) {
        Show(Msg(Message::NotAllowedTransactionsNotYetSent));
        return;
    }
    if (!Forms().TerminalForm_Show()) {
        Show(Msg(Message::InvalidEntry));
        return;
    }
    Screen().SetVisible(kRegisterForm, false);
}

// Key 2: the business date typed as yyyymmdd before the key.
void BusinessDate_Change(Sale& sale) {
    if (RefusedMidSale(sale)) return;
    const DateCheckResult typed = Date_Check(Screen().Text(kEntryBox));
    if (!typed.valid) {
        Show(Msg(Message::FormatForDateEntryYYYYMMDD));
        return;
    }
    gReg.gBusinessDate = typed.date;
    Date_Set();
    Show(Msg(Message::DateChangeSuccessful));
    Sale_Start(sale);
}

// Keys 23 and 24: the daily or every transaction file emptied once the
// cashier confirms, told how many documents have not been sent yet.
void TransactionFiles_Empty(const Sale& sale, bool all) {
    if (RefusedMidSale(sale)) return;
    // An upload waiting in the outbox whose records were emptied already is
    // not sent yet either.
    const int unsent = (all ? Files_UnsentAll() : Files_UnsentDaily()) + Outbox_UnsentDocuments(!all);
    std::string question = Msg(Message::EmptyTheTransactionFiles);
    if (unsent > 0) question = Msg(Message::TransactionsNotYetSent) + std::to_string(unsent) + "\r\n" + question;
    // Emptying loses the sales not sent: Enter keeps them.
    if (!Screen().Question(question, SafeAnswer::No)) {
        Show("");
        return;
    }
    if (all)
        Files_ResetAll();
    else
        Files_ResetDaily();
    ProgramLog().Write(1, std::string(all ? "System_Process: every transaction file emptied, "
                                          : "System_Process: daily transaction files emptied, ") +
                              std::to_string(unsent) + " unsent");
    Show(Msg(Message::SalesTransactionsDeleted));
}

}  // namespace

void Printer_Test() {
    const std::string& type = gSettings.gPrinterTypeText;
    if (gSettings.gPrinterType == PrinterType::Off) {
        Show(Msg(Message::PrinterIsDeactivatedThroughSetting));
        return;
    }
    // A print server's lookup, connection and answer are waited for on the
    // register's runner, the keys locked; the outcome is shown after.
    Printing().Printout_Spooled(
        [] {
            PrintService& p = Printing();
            p.Printer_Open();
            if (p.PrintStatus() != PrintStatus::Printed) return;
            p.Printer_Line(1, 0, "This is a printer test.....");
            for (int i = 0; i < 5; ++i) p.Printer_Line(1, 0, "");
            p.Printer_Close(true);
        },
        [type] {
            // A line that did not reach the printer fails the test as well.
            Show(Msg(Printing().PrintStatus() == PrintStatus::Printed ? Message::PrinterTestSuccessful
                                                                      : Message::PrinterTestFailed) +
                 " " + type);
        });
}

void Connection_Test() {
    // Every key stays locked until the answer is in; the check and the
    // dial-up wait on the register's runner, never on the window's thread.
    Keys_Hold();
    TransferService& t = Transfer();
    if (gSettings.gConnectionMode != ConnectionMode::DialUp) {
        Show(Msg(Message::TestingInternetConnection));
        t.InternetCheck_Start([](bool online) {
            Keys_Release();
            Show(Msg(online ? Message::ConnectionTestSuccessful : Message::ConnectionTestFailed));
        });
        return;
    }
    Show(Msg(Message::EstablishingAConnectionToTheInternet));
    t.Connect_Start([](ConnectResult result) {
        const bool connected = Connected(result);
        // The line is taken down in every case, also when it was already up.
        Transfer().HangUp_Start([connected] {
            Keys_Release();
            Show(Msg(connected ? Message::ConnectionTestSuccessful : Message::ConnectionTestFailed));
        });
    });
}

namespace {

// A send that failed says so on the message line, as a session the cashier
// starts does; its reasons are in the log.
void Send_Told(const CommOutcome& done) {
    if (done.result != CommResult::Done) Show(CommResult_Message(done.result));
}

}  // namespace

// Keys 9 and 11 keep the log open: the session sends a copy of it, and the
// lines saying why a send failed go into it meanwhile.
void Log_Send(Sale& sale) {
    // The session's window stays as it was.
    Communicate(sale, {CommMode::Log, gComm.gCommHidden}, Send_Told);
}

void AllFiles_Send(Sale& sale) {
    Data_CloseAll(gData);
    Communicate(sale, {CommMode::AllData, false}, [](const CommOutcome& done) {
        OpenTables();
        Send_Told(done);
    });
}

void System_Process(Sale& sale, int key) {
    // The keys that start a session or work on what one uses (the terminal's
    // files, the line, the program) wait for the one running.
    constexpr int kBackOfficeKeys[] = {1, 8, 9, 10, 11, 17, 18, 23, 24};
    if (std::find(std::begin(kBackOfficeKeys), std::end(kBackOfficeKeys), key) != std::end(kBackOfficeKeys) &&
        Session_RefusesBackOfficeKey())
        return;
    switch (key) {
    case 1: Terminal_Change(sale); break;
    case 2: BusinessDate_Change(sale); break;
    case 6:
        // The request waits on the register's runner with the keys locked
        // (a register always has one; a page without it has no server test).
        if (Reg().runner)
            Online_Test_Start(*Reg().runner);
        else
            MessageLine_Show(Msg(Message::InvalidEntry), 5);
        break;
    case 7: Printer_Test(); break;
    case 8: Connection_Test(); break;
    case 9: Log_Send(sale); break;
    case 10: AllFilesASCII_Send(sale); break;
    case 11:
        if (!RefusedMidSale(sale)) AllFiles_Send(sale);
        break;
    case 17:
        if (!RefusedMidSale(sale)) Program().RestartProgram();
        break;
    case 18:
        if (!RefusedMidSale(sale)) Program_Close();
        break;
    case 23: TransactionFiles_Empty(sale, false); break;
    case 24: TransactionFiles_Empty(sale, true); break;
    default: break;
    }
}

}  // namespace tarvo
