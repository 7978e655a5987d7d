/*
 * Fills a sale's client from one of two record files and then applies that client to the sale.
 * Client_Read cuts fixed columns out of a client-file record and also leaves the raw record in
 * gData.gClientRec. Client_GetInformationNew reads a different column layout from the new-client
 * file. Client_Process picks the source by gData.gClientRecNo, shows the client, applies its
 * discount, and then reactivates Total and clears the entry box.
 */
#include "sale/clients.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/fields.h"
#include "common/money.h"
#include "common/numbers.h"
#include "config/settings.h"
#include "data/data_state.h"
#include "data/indexes.h"
#include "data/master_files.h"
#include "kernel/register_context.h"
#include "sale/sale.h"
#include "sale/sale_save.h"
#include "sale/sale_shown.h"
#include "sale/sale_state.h"
#include "sale/sales_page.h"
#include "sale/totals.h"
#include "screen/controls.h"
#include "screen/entry_box.h"
#include "screen/messages.h"
#include "screen/panels.h"
#include "screen/receipt_grid.h"

namespace tarvo {

namespace {

// Trims only the right end, so leading blanks in names, addresses and phones are kept; codes and
// numbers use Trim on both ends.
std::string RTrim(std::string_view s) { return std::string(TrimRightView(s)); }

}  // namespace

Sale::Client Client_Read() {
    // gClientRec is overwritten on every call, so with a record number of 0 or less the previous
    // client's record does not linger.
    gData.gClientRec = gData.gClientRecNo > 0 ? gData.clients.Read(gData.gClientRecNo) : std::string();
    const std::string_view r = gData.gClientRec;
    Sale::Client c;
    c.code = Trim(Mid(r, 1, 8));
    c.number = Trim(Mid(r, 12, 8));
    c.name = RTrim(Mid(r, 20, 30));
    // Each of the three 30-column address parts is right-trimmed before the single blanks join
    // them, so an empty part still leaves its blank.
    c.address = RTrim(Mid(r, 50, 30)) + " " + RTrim(Mid(r, 80, 30)) + " " + RTrim(Mid(r, 110, 30));
    c.phone = RTrim(Mid(r, 140, 20));
    c.extra = Trim(Mid(r, 190, 15));
    c.discount = Num_Val(Mid(r, 205, 5));
    const std::string_view level = Mid(r, 210, 1);
    // Only one digit from '1' to '5' becomes the level: '3' gives 3, while a blank, '0', '9' or a
    // letter gives 1.
    c.priceLevel = (level.size() == 1 && level[0] >= '1' && level[0] <= '5') ? static_cast<std::int16_t>(level[0] - '0')
                                                                             : std::int16_t{1};
    c.accountType = Trim(Mid(r, 11, 1));
    return c;
}

void Client_GetInformation(Sale& sale) { sale.TakeClient(Client_Read()); }

void Client_GetInformation(SaleState& s) {
    const Sale::Client c = Client_Read();
    s.clientCode = c.code;
    s.clientNumber = c.number;
    s.clientName = c.name;
    s.clientAddress = c.address;
    s.clientPhone = c.phone;
    s.clientExtra = c.extra;
    s.clientDiscount = c.discount;
    s.clientPriceLevel = c.priceLevel;
    s.clientAccountType = c.accountType;
}

void Client_GetInformationNew(Sale& sale) {
    const std::string r = gData.gNewClientRecNo > 0 ? gData.newFile.Read(gData.gNewClientRecNo) : std::string();
    Sale::Client c;
    // The code comes from the sale's own saleClientId, not from the new-client record.
    c.code = Trim(sale.State().saleClientId);
    c.number = Trim(Mid(r, 3, 8));
    c.name = Trim(Mid(r, 11, 45));
    c.address = Trim(Mid(r, 56, 90));
    c.phone = RTrim(Mid(r, 188, 30));
    // With discount 0, Client_Process applies no discount for a client from this file.
    c.discount = 0;
    c.priceLevel = 1;
    // A client entered here has no account type: the sale keeps its own.
    c.accountType = sale.State().clientAccountType;
    sale.TakeClient(c);
}

void Client_Process(Sale& sale) {
    // A client-file record number takes precedence; the new-client file is opened and read only
    // when there is none.
    if (gData.gClientRecNo != 0) {
        Client_GetInformation(sale);
    } else {
        Open_FileNewClient();
        Client_GetInformationNew(sale);
    }
    const SaleState& s = sale.State();
    Client_ShowInformation(s);
    MessageLine_Show(Msg(Message::Client) + " " + s.clientName, 5);
    const double discount = s.clientDiscount;
    // Only a discount above 0 and at most 100 is applied: 10 applies, while 0 or 150 is skipped
    // without a message.
    if (discount > 0 && discount <= 100) {
        if (gSettings.gClientDiscountAllLines) {
            if (sale.DiscountEveryLine(discount))
                MessageLine_Show(Msg(Message::DiscountPercent) + Num_TextDisplay(discount), 5);
            else
                MessageLine_Show(Msg(Message::InvalidEntry), 5);
        } else {
            // The discount is written into the entry box so that the Sales page's discount-percent
            // key reads it as if the cashier had typed it.
            Screen().SetText(kEntryBox, Num_TextDisplay(discount));
            Sales_Process(sale, SalesKey::SaleDiscountPercent);
        }
    }
    Total_Activate(sale);
    EntryBox_Reset();
}

void Aux_Client() {
    gData.gSearchText = Screen().Text(kEntryBox);
    AuxClient_Search();
    EntryBox_Reset();
    // The search form opens only when the search leaves a nonzero gSearchLast.
    if (gData.gSearchLast != 0)
        Forms().SearchForm_Show(SearchFormSetup{SearchMode::Clients, 22, {4, 8, 20, 30, 16, 2, 6, 14}, 10});
}

}  // namespace tarvo
