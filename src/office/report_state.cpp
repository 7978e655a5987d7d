/*
 * Holds gReport and the report date it shares with the report header. Report_Prepare or
 * ReportDate_Set fill the date and its printed text, ReportDate_Get and ReportDate_Day read them
 * back, and ReportDate_Clear spends them.
 */
#include "office/report_state.h"

#include "config/settings.h"
#include "kernel/register_state.h"
#include "print/print_text.h"
#include "print/report_header.h"

namespace tarvo {

ReportState gReport;

namespace {

std::string PrintedDate(const std::string& yyyymmdd) {
    return print_text::DateText(yyyymmdd, 1, TextLanguage(gSettings));
}

}  // namespace

void Report_Prepare(ReportKind kind, const std::string& businessDateText) {
    gReport.gReportKind = kind;
    gReport.gReportDate = gReg.gBusinessDate;
    // An empty text falls back to the business date printed as day/month name/year.
    gReportHeader.gReportDateText = businessDateText.empty() ? PrintedDate(gReg.gBusinessDate) : businessDateText;
}

void ReportDate_Set(const std::string& yyyymmdd) {
    gReport.gReportDate = yyyymmdd;
    gReportHeader.gReportDateText = PrintedDate(yyyymmdd);
}

// Precedence: a prepared date with its printed text (made from the date when the text is empty),
// then the business date, then today's date from the printout clock.
ReportDate ReportDate_Get(const std::string& businessDateText) {
    if (!gReport.gReportDate.empty()) {
        const std::string& text = gReportHeader.gReportDateText;
        return {gReport.gReportDate, text.empty() ? PrintedDate(gReport.gReportDate) : text};
    }
    if (!gReg.gBusinessDate.empty())
        return {gReg.gBusinessDate, businessDateText.empty() ? PrintedDate(gReg.gBusinessDate) : businessDateText};
    const std::string today = DateText(Printout_Now());
    return {today, PrintedDate(today)};
}

std::string ReportDate_Day() {
    if (!gReport.gReportDate.empty()) return gReport.gReportDate;
    if (!gReg.gBusinessDate.empty()) return gReg.gBusinessDate;
    return DateText(Printout_Now());
}

void ReportDate_Clear() {
    gReport.gReportDate.clear();
    gReportHeader.gReportDateText.clear();
}

}  // namespace tarvo
