/*
 * Prints the payments received on the report date, split into an invoice section and then an order
 * section. Both sections use one list of payment keys: invoice keys first, then any new order
 * keys, each in order of first appearance. Payments_Walk is the single scan behind both the key
 * collection and the printing. For each document of the date, it finds the first payment record
 * and follows the records that carry the same document number. Report_Collection opens the files
 * and the printer, prints the title and the dated header, then prints the two sections. If a step
 * throws, it abandons the printout and records the failure.
 */
#include "office/collection_report.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <string>
#include <vector>

#include "common/fields.h"
#include "common/money.h"
#include "common/numbers.h"
#include "data/data_state.h"
#include "data/lookups.h"
#include "data/transaction_files.h"
#include "office/report_lines.h"
#include "office/report_state.h"
#include "print/print_text.h"
#include "print/printer_output.h"
#include "print/report_header.h"
#include "sale/tenders.h"

namespace tarvo {
namespace {

using namespace report_lines;
using print_text::Blanks;
using print_text::More;
using print_text::Right;

// Written by Printout_Abandon when a step throws after printing has begun.
constexpr const char* kFailLog = "Report_Collection: Printer error in middle of printing";
// The documents looked at, from the newest.
constexpr std::int64_t kWindow = 3000;

// One section's documents: invoices and their payments, or orders and theirs.
struct Section {
    const WorkFile* documents;
    std::int32_t lastDocument;
    const WorkFile* payments;
    std::int32_t lastPayment;
    bool invoices;
};

// Calls `each(document, payment, key)` for every payment of a known key of
// every document of `date` in the window, oldest document first.
template <typename Each>
void Payments_Walk(const Section& s, const std::string& date, Each each) {
    // The window runs back from the newest document and never below record 2. With 5000 documents
    // the scan starts at 2000; with 1200 it starts at 2.
    const std::int64_t first = std::max<std::int64_t>(s.lastDocument - kWindow, 2);
    for (std::int64_t i = first; i <= s.lastDocument; ++i) {
        const std::string document(s.documents->View(i));
        // Columns 12 to 19 of the document must match the report date text exactly. Any other date
        // is skipped.
        if (Mid(document, 12, 8) != date) continue;
        const std::string number(Mid(document, 1, 7));
        std::int32_t p0 = 0;
        // Invoices and orders each have their own lookup for the first payment record. A missing
        // or non-positive result skips the document.
        if (s.invoices) {
            const std::optional<RecordMatch> paid = Payment_Find(number);
            p0 = paid ? paid->recNo : 0;
        } else {
            p0 = OrderPayment_Find(number).value_or(0);
        }
        if (p0 <= 0) continue;
        for (std::int64_t p = p0; p <= s.lastPayment; ++p) {
            const std::string payment(s.payments->View(p));
            // A document's payments are contiguous, so the first record with another document
            // number ends its run.
            if (Mid(payment, 1, 7) != number) break;
            // Key 0 means no payment key matches the stored type. Such a payment is neither
            // collected as a key nor printed.
            const int key = PaymentKey_Of(Mid(payment, 10, 8));
            if (key != 0) each(document, payment, key);
        }
    }
}

// The payment keys met, in order of first appearance.
void Keys_Collect(const Section& s, const std::string& date, std::vector<int>& keys) {
    Payments_Walk(s, date, [&](const std::string&, const std::string&, int key) {
        // The linear search keeps first-appearance order and ignores repeats.
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    });
}

std::string CashierName(std::string_view document) {
    // The cashier number comes from columns 24 to 31, trimmed. An unknown number or an index
    // outside the table prints 17 blanks, so the amount column stays aligned.
    const auto k = Cashier_FindByNumber(Trim(Mid(document, 24, 8))).value_or(0);
    if (k <= 0 || static_cast<std::size_t>(k) >= gData.CashierTable.size()) return Blanks(17);
    return print_text::Fit(gData.CashierTable[static_cast<std::size_t>(k)].CashierName, 17);
}

// Each key rescans the whole window, so a section costs one walk per key.
void Section_Print(const Section& s, const std::string& date, const std::vector<int>& keys, Message heading) {
    Line(M(heading));
    for (const int key : keys) {
        Money total;
        std::int32_t count = 0;
        Payments_Walk(s, date, [&](const std::string& document, const std::string& payment, int k) {
            if (k != key) return;
            // The key's name is printed just before its first payment in this section.
            if (count == 0) Line(gTender.gPaymentListName[static_cast<std::size_t>(key)]);
            const Money amount = Stored(payment, 18, 9);
            const std::string number(Mid(document, 1, 7));
            // Invoices show the time from columns 20 to 23 as HH:MM; orders put 7 blanks in that
            // place.
            if (s.invoices)
                More(number + " " + std::string(Mid(document, 20, 2)) + ":" + std::string(Mid(document, 22, 2)) + " ");
            else
                More(number + Blanks(7));
            More(CashierName(document));
            Line(Right(amount.Format("####0.00"), 8));
            total = Add(total, amount);
            ++count;
        });
        // A key with no payments in this section prints nothing, not even a rule or a zero total.
        if (total.IsZero() && count == 0) continue;
        Line(std::string(7, '-') + Blanks(23) + std::string(9, '-'));
        const std::string countText = Num_Format(count, "#######");
        // The count is padded to 30 columns, so the 9-wide total lines up under the dashes above
        // it.
        Line(countText + Blanks(30 - print_text::Len(countText)) + Right(total.Format("#####0.00"), 9));
        Line("");
    }
}

}  // namespace

void Report_Collection(const std::string& businessDateText) {
    const ReportDateInUse use(businessDateText);
    const ReportDate& date = use.date;
    // Returns before any file is opened when printing is off.
    if (Printer_IsOff("Report_Collection")) return;
    DataState& d = gData;
    Open_FileInvoice();
    Open_FilePayment();
    Open_FileOrder();
    Printer_Open();
    const auto close = [] { report_lines::ReportFiles_Close(); };
    // If the printer did not open, the status set by the printer layer is kept and the files are
    // closed.
    if (gPrint.gPrintStatus != PrintStatus::Printed) {
        Printer_Abandon();
        close();
        return;
    }
    const Section invoices{&d.invoices, d.gLastInvoiceRecord, &d.payments, d.gLastPaymentRecord, true};
    const Section orders{&d.orders, d.gLastOrderRecord, &d.orderPayments, d.gLastOrderPaymentRecord, false};
    try {
        std::vector<int> invoiceKeys, orderKeys;
        Keys_Collect(invoices, date.date, invoiceKeys);
        Keys_Collect(orders, date.date, orderKeys);
        // One list for both sections: invoices' keys first, then the orders'.
        std::vector<int> keys = invoiceKeys;
        // Order keys not already met among the invoices are appended to the list.
        for (int k : orderKeys)
            if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);

        Rule();
        Title(M(Message::CollectionSummaryTitle));
        Rule();
        gReportHeader.gReportDateText = date.text;
        // This flag makes the header show the report date. It is cleared after the try block,
        // whether the printout succeeded or not.
        gReportHeader.gHeaderUseReportDate = true;
        ReportHeader_Print(date.text);
        print_text::Print_Check();

        Section_Print(invoices, date.date, keys, Message::InvoiceTimeCashierNameAmount);
        Section_Print(orders, date.date, keys, Message::OrderCashierNameAmount);
        // The printout is closed normally only when every step succeeded.
        Printer_Close(true);
    } catch (const std::exception&) {
        print_text::Printout_Abandon(kFailLog);
        gPrint.gPrintStatus = PrintStatus::FailedMidway;
    }
    gReportHeader.gHeaderUseReportDate = false;
    close();
}

}  // namespace tarvo
