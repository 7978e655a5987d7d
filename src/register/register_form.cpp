#include "register/register_form.h"

#include <string>
#include <vector>

#include "config/constants.h"
#include "config/settings.h"
#include "data/data_state.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "office/communication.h"
#include "print/labels.h"
#include "print/pole_display.h"
#include "print/printer_output.h"
#include "register/register_keys.h"
#include "register/total_key.h"
#include "sale/entry_helpers.h"
#include "sale/product_entry.h"
#include "sale/sale.h"
#include "sale/sale_save.h"
#include "sale/sale_shown.h"
#include "sale/sale_start.h"
#include "sale/sale_state.h"
#include "sale/sale_view.h"
#include "sale/suspend.h"
#include "sale/tenders.h"
#include "screen/entry_box.h"
#include "screen/messages.h"
#include "screen/receipt_area.h"
#include "screen/screen_build.h"

namespace tarvo {

namespace {

// A register opened without the cashiers or the products the back office
// sends (a settings file put in place by hand, alone): nobody can log in or
// ring a product, and the login prompt alone does not say why. The box and
// the log name the files missing and where they go.
void MissingFiles_Report() {
    std::vector<std::string> missing;
    const std::string& files = gConstants.paths.gFilesPath;
    if (gData.gCashierCount == 0) missing.push_back(files + ".CSH (the cashiers)");
    if (gData.gProductCount == 0) missing.push_back(files + ".PRD (the products)");
    if (missing.empty()) return;
    std::string names;
    for (std::size_t i = 0; i < missing.size(); ++i) names += (i == 0 ? "" : " and ") + missing[i];
    Data_MessageBox(gData, "Error: this register has " + std::string(missing.size() == 1 ? "a file" : "files") +
                               " missing or empty: " + names +
                               ". They come from the back office: a session fetches them once Tarvo.ini names its "
                               "FTP server (FtpHost=), or copy them from it to those places and start the register "
                               "again.");
}

}  // namespace

bool Form_Load(const std::function<bool(std::string&)>& loadDataAndSettings, std::string& message) {
    RegisterContext& r = Reg();
    Sale& sale = CurrentSale();
    MessageTimers_Connect(TimedMessage_Closed);
    Skin_Apply();
    LocalTime now = r.clock ? r.clock->Now() : SystemClock().Now();
    Screen().SetTitle(Register_Title(gTerminalNumber, now.year, now.month, now.day));
    gReg.gLoggedOut = true;
    gReg.gClearOnKeyUp = false;
    sale.TakeQuantity(1.0);
    DEA_Initialize();

    if (!loadDataAndSettings(message)) return false;
    MissingFiles_Report();
    UI_Setup();
    PrinterCodes_Load();
    Customer_Open();
    if (gDisplay.gDisplayError != 0) MessageLine_Show(Msg(Message::ErrorCustomerDisplayIsDisconnected), 5);
    Label_Read_Setup();
    Payment_Setup();
    EndSaleTimer_Connect();
    Cards().Card_Load();
    Suspend_CheckAtLoad(sale);
    Variables_Set();
    Receipt_Show(sale.State());
    Communication_Configure(sale);
    Register_Reset(sale);
    EntryBox_Reset();
    return true;
}

}  // namespace tarvo
