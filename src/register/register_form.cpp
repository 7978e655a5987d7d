#include "register/register_form.h"

#include "config/constants.h"
#include "config/settings.h"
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
