#include "register/print_page.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "common/dates.h"
#include "config/settings.h"
#include "data/data_state.h"
#include "data/lookups.h"
#include "data/master_files.h"
#include "data/transaction_files.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "office/attendance_report.h"
#include "office/closing_report.h"
#include "office/collection_report.h"
#include "office/drawer_report.h"
#include "office/report_state.h"
#include "print/inventory_documents.h"
#include "print/labels.h"
#include "print/office_slips.h"
#include "print/order_document.h"
#include "print/printer_output.h"
#include "print/receipt.h"
#include "register/screen_actions.h"
#include "sale/modes.h"
#include "sale/sale.h"
#include "sale/sale_save.h"
#include "sale/sale_state.h"
#include "sale/totals.h"
#include "screen/controls.h"
#include "screen/messages.h"
#include "screen/receipt_grid.h"

namespace tarvo {
namespace {

constexpr std::size_t kDocumentDigits = 7;

void Show(const std::string& text) { MessageLine_Show(text, 5); }

const std::string& Entry() { return Screen().Text(kEntryBox); }

// A report key's own manager setting and the right it asks for.
struct ReportGuard {
    const std::string* setting;
    int right;
};

ReportGuard GuardOf(int key) {
    switch (key) {
    case 2: return {&gSettings.gPrintOption535, 8};
    case 3: return {&gSettings.gPrintOption530, 7};
    default: return {&gSettings.gPrintOption540, 9};
    }
}

enum class Manager { NotAsked, Granted, Refused };

// The manager code typed in the entry box when the key's setting asks for
// one; a refusal has been shown.
Manager Manager_Check(int key) {
    const ReportGuard g = GuardOf(key);
    if (*g.setting == "0") return Manager::NotAsked;
    if (Entry().empty()) {
        Show(Msg(Message::ManagerAuthorizationRequired));
        return Manager::Refused;
    }
    Authorization_Verify();
    if (!gReg.gAuthorized) return Manager::Refused;
    const std::string& rights = gData.ManagerTable[static_cast<std::size_t>(gReg.gManagerIndex)].ManagerRights;
    if (rights.size() < static_cast<std::size_t>(g.right) || rights[static_cast<std::size_t>(g.right - 1)] != '1') {
        Show(Msg(Message::ManagerNotAllowedAccess));
        return Manager::Refused;
    }
    return Manager::Granted;
}

// A date typed for the report in place of the business date; false (and
// message 43 shown) when it is not a date.
bool TypedDate_Apply() {
    if (Entry().empty()) return true;
    const DateCheckResult typed = Date_Check(Entry());
    if (!typed.valid) {
        Show(Msg(Message::FormatForDateEntryYYYYMMDD));
        return false;
    }
    ReportDate_Set(typed.date);
    return true;
}

// A report, a reprint or a sheet printed: a print server or a port is
// waited for on the register's runner, every key locked, and the outcome
// shown after.
void Report_Printed(std::function<void()> print) {
    Printout_Spooled(std::move(print), [] { PrintStatus_Show(); });
}

// The cashier and closing reports: the cash count first when the register
// asks for it (the count prints the report when it ends), else at once.
void CountOrReport(const std::string& dateText) {
    if (gSettings.gCountBeforeCashierReport) {
        Count_Cash();
        return;
    }
    Report_Printed([dateText] { Print_Closing(dateText); });
}

void Report_Key(const Sale& sale, int key) {
    if (sale.LineCount() > 0) {
        Show(Msg(Message::OperationNotAllowedInMidSale));
        return;
    }
    const Manager m = Manager_Check(key);
    if (m == Manager::Refused) return;
    const bool manager = m == Manager::Granted;
    const std::string& dateText = gReg.gDateText;
    switch (key) {
    case 1: Report_Printed([dateText] { Report_TimeAttendance(dateText); }); break;
    case 2:
        Report_Prepare(ReportKind::Cashier, dateText);
        if (manager) {
            Report_Printed([dateText] { Print_Closing(dateText); });
        } else {
            CountOrReport(dateText);
        }
        break;
    case 3:
        Report_Prepare(ReportKind::Sales, dateText);
        if (!manager && !TypedDate_Apply()) return ReportDate_Clear();
        Report_Printed([dateText] { Print_Closing(dateText); });
        break;
    case 4:
        Report_Prepare(ReportKind::Closing, dateText);
        if (!manager && !TypedDate_Apply()) return ReportDate_Clear();
        CountOrReport(dateText);
        break;
    case 5:
        gReport.gReportKind = ReportKind::Closing;
        Report_Printed([dateText] { Report_Drawer(dateText); });
        break;
    case 8:
        // The business date unless the cashier typed one (the entry holds
        // the manager code on the manager path).
        ReportDate_Clear();
        if (!manager && !TypedDate_Apply()) return;
        Report_Printed([dateText] { Report_Collection(dateText); });
        break;
    default: break;
    }
}

// The record of the document to reprint: the last one with an empty entry
// box, else the one of the typed number; 0 (and the refusal shown) when
// there is none.
struct DocumentFinder {
    std::int32_t last;
    std::function<std::int32_t(const std::string&)> find;  // the record of a number, 0 for none
};

std::int32_t Document_Record(const DocumentFinder& f) {
    if (Entry().empty()) {
        if (f.last < 2) {
            Show(Msg(Message::NotFound));
            return 0;
        }
        return f.last;
    }
    const auto number = DocumentNumber_Check(Entry());
    if (!number) {
        Show(Msg(Message::NotFound));
        return 0;
    }
    const std::int32_t found = f.find(*number);
    if (found < 2) {
        Show(Msg(Message::NotFound));
        return 0;
    }
    return found;
}

void Receipt_Reprint(const Sale& sale, bool gift) {
    Open_FileInvoice();
    const std::int32_t rec = Document_Record({gData.gLastInvoiceRecord, [](const std::string& number) {
                                                  const std::optional<RecordMatch> found = Invoice_Find(number);
                                                  return found ? found->recNo : 0;
                                              }});
    gData.invoiceLines.Close();
    gData.invoices.Close();
    if (rec == 0) return;
    gSaleSave.gPrintRecordNo = rec;
    gSaleSave.gReceiptDuplicate = true;
    gSaleSave.gGiftReceipt = gift;
    Report_Printed([&sale] { Receipt_Print(sale); });
}

void OrderFiles_Close() {
    gData.orderPayments.Close();
    gData.orderLines.Close();
    gData.orders.Close();
}

void InventoryFiles_Close() {
    gData.purchaseLines.Close();
    gData.purchases.Close();
    gData.adjustmentLines.Close();
    gData.adjustments.Close();
}

void Order_Reprint(const Sale& sale) {
    Open_FileOrder();
    const std::int32_t rec = Document_Record({gData.gLastOrderRecord, [](const std::string& number) {
                                                  return Order_Find(number).value_or(0);
                                              }});
    if (rec == 0) return OrderFiles_Close();
    gSaleSave.gPrintRecordNo = rec;
    gSaleSave.gReceiptDuplicate = true;
    Report_Printed([&sale] {
        Order_Print(sale);
        OrderFiles_Close();
    });
}

void Purchase_Reprint() {
    Open_Filepurchase();
    const std::int32_t rec = Document_Record({gData.gLastPurchaseRecord, [](const std::string& number) {
                                                  return Purchase_Find(number).value_or(0);
                                              }});
    if (rec == 0) return InventoryFiles_Close();
    gSaleSave.gPrintRecordNo = rec;
    Report_Printed([] {
        Purchase_Print();
        InventoryFiles_Close();
    });
}

// Always the last adjustment: its number is not asked.
void Adjustment_Reprint() {
    Open_Fileadjustment();
    const std::int32_t rec = gData.gLastAdjustmentRecord;
    if (rec < 2) {
        InventoryFiles_Close();
        return Show(Msg(Message::NotFound));
    }
    gSaleSave.gPrintRecordNo = rec;
    Report_Printed([] {
        Adjustment_Print();
        InventoryFiles_Close();
    });
}

void Client_Sheet() {
    if (Entry().empty()) {
        Open_FileNewClient();
        if (gData.gNewCount < 2) {
            Show(Msg(Message::NotFound));
            return;
        }
        Report_Printed([] { Print_NewClient(1, gData.gNewCount); });
        return;
    }
    // The sheet's look-up leaves the sale's client as it is.
    const std::optional<ClientMatch> found = Client_Find(Entry());
    if (!found) return Show(Msg(Message::NotFound));
    const bool known = found->recNo != 0;
    const std::int32_t rec = known ? found->recNo : found->newRecNo;
    Report_Printed([known, rec] { Print_NewClient(known ? 0 : 1, rec); });
}

void Product_Sheet() {
    if (Entry().empty()) {
        Open_FileNewProduct();
        if (gData.gNewCount < 2) {
            Show(Msg(Message::NotFound));
            return;
        }
        Report_Printed([] { Print_NewProduct(1, gData.gNewCount); });
        return;
    }
    // The sheet's look-up leaves the sale's product as it is.
    const std::optional<ProductMatch> found = Product_Find(Entry());
    if (!found) {
        Show(Msg(Message::NotFound));
        gReg.gTimedMessage = Msg(Message::NotFound);
        MessageWithTimerToEnd_Show();
        return;
    }
    const bool known = found->recNo != 0;
    const std::int32_t rec = known ? found->recNo : found->newRecNo;
    Report_Printed([known, rec] { Print_NewProduct(known ? 0 : 1, rec); });
}

void Subtotal_Note(Sale& sale) {
    sale.SetLineNote(sale.LineCount(), Msg(Message::SubTotal) + sale.State().total.Format("$####,##0.00"));
    sale.ShowLines();
    Totals_Update(sale);
    Show(Msg(Message::PrintingCompleted));
}

// The labels of the sale in progress or of a purchase (the entry chooses).
// A good printout leaves the message line empty; a label printer that fails
// or is switched off says so, unless the labels told something of their own.
void Labels(Sale& sale) {
    if (Entry().empty() && sale.LineCount() < 1) return Show(Msg(Message::InvalidEntry));
    gPrint.gPrintStatus = PrintStatus::Printed;
    // Once printed: after the back office's answers when the labels ask it.
    Label_Print(sale, [] {
        if (Screen().Text(kMessageLine) != Msg(Message::PrintingInProgress)) return;
        if (gSettings.gPrinterType == PrinterType::Off && !gPrint.gPrinterLost)
            Show(Msg(Message::PrinterIsDeactivatedThroughSetting));
        else if (gPrint.gPrintStatus != PrintStatus::Printed)
            Show(Msg(Message::PrinterErrorUnableToPrint));
        else
            Show("");
    });
}

}  // namespace

void PrintStatus_Show() {
    if (gSettings.gPrinterType == PrinterType::Off && !gPrint.gPrinterLost)
        Show(Msg(Message::PrinterIsDeactivatedThroughSetting));
    else if (gPrint.gPrintStatus != PrintStatus::Printed)
        Show(Msg(Message::PrinterErrorUnableToPrint));
    else
        Show(Msg(Message::PrintingCompleted));
}

std::optional<std::string> DocumentNumber_Check(std::string_view typed) {
    const auto first = typed.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::nullopt;
    typed = typed.substr(first, typed.find_last_not_of(' ') - first + 1);
    if (typed.size() > kDocumentDigits) return std::nullopt;
    for (char c : typed)
        if (c < '0' || c > '9') return std::nullopt;
    return std::string(kDocumentDigits - typed.size(), '0') + std::string(typed);
}

void Print_Process(Sale& sale, int key) {
    const bool midSale = sale.LineCount() > 0;
    switch (key) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 8: Report_Key(sale, key); return;
    case 16: Labels(sale); return;
    case 17:
        Show(Msg(Message::PrintoutWillBeDisplayedOnscreen));
        gPrint.gPrintToScreen = true;
        return;
    case 23:
        if (!midSale) return Show(Msg(Message::InvalidEntry));
        Report_Printed([&sale] { Print_Screen(sale.State()); });
        return;
    case 24:
        if (!midSale) return Show(Msg(Message::InvalidEntry));
        Subtotal_Note(sale);
        return;
    default: break;
    }
    switch (key) {
    case 9:
    case 10:
    case 13:
    case 14:
    case 15:
    case 20:
    case 21:
    case 22:
        if (midSale) return Show(Msg(Message::InvalidEntry));
        break;
    default: return;
    }
    switch (key) {
    case 9: Receipt_Reprint(sale, true); break;
    case 13: Receipt_Reprint(sale, false); break;
    case 10: Adjustment_Reprint(); break;
    case 14: Order_Reprint(sale); break;
    case 15: Purchase_Reprint(); break;
    case 20: File_Read(sale); break;
    case 21: Client_Sheet(); break;
    case 22: Product_Sheet(); break;
    default: break;
    }
}

}  // namespace tarvo
