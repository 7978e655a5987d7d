/*
 * Small entry-box and window helpers. They clean the entry box in place for text or for a number,
 * build the window title from the business date and the logged-in cashier, rebuild word indexes as
 * the settings ask, and start a full resend session.
 */
#include "sale/entry_helpers.h"

#include <cstdio>

#include <cstddef>
#include <string>

#include "common/text_clean.h"
#include "config/constants.h"
#include "config/settings.h"
#include "data/comm_state.h"
#include "data/data_state.h"
#include "data/indexes.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "sale/sale_state.h"
#include "screen/controls.h"

namespace tarvo {

void Strip_Text() { Screen().SetText(kEntryBox, Text_Clean(Screen().Text(kEntryBox))); }

void Strip_Number() {
    std::string out;
    for (char c : Screen().Text(kEntryBox)) {
        // Each ',' and '.' becomes '.', so "1,234.50" yields "1.234.50"; nothing checks the
        // result.
        if ((c >= '0' && c <= '9') || c == '-')
            out += c;
        else if (c == ',' || c == '.')
            out += '.';
    }
    Screen().SetText(kEntryBox, out);
}

void Caption_Show(const std::string& dateText) {
    std::string name;
    // The name is read only when the index lies in 1 to gCashierCount and inside CashierTable; any
    // other index leaves the title without a name.
    const std::int32_t cashier = gReg.gCashierIndex;
    if (cashier >= 1 && cashier <= gData.gCashierCount && static_cast<std::size_t>(cashier) < gData.CashierTable.size())
        name = gData.CashierTable[static_cast<std::size_t>(cashier)].CashierName;
    Screen().SetTitle("Corlant 18.03.14 Kaspen (" + gTerminalNumber + ")  " + dateText + " " + name);
}

void Caption_Show() { Caption_Show(gReg.gDateText); }

std::string Register_Title(const std::string& terminal, int year, int month, int day) {
    char date[16];
    // Each part is reduced modulo its field width so the text stays within the 16-byte buffer: a
    // year of 12345 prints as 2345.
    std::snprintf(date, sizeof date, "%02d-%02d-%04d", month % 100, day % 100, year % 10000);
    return "Corlant 18.03.14 Kaspen (" + terminal + ")  " + date;
}

void Sort_Perform() {
    if (gSettings.gSortProducts) Index_Product();
    if (gSettings.gSortClients) Index_Client();
}

void AllFilesASCII_Send(Sale& sale) { Office().Communicate(sale, {CommMode::ResendAll, false}); }

}  // namespace tarvo
