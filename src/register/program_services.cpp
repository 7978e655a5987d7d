#include "register/program_services.h"

#include "register/register_keys.h"
#include "register/total_key.h"
#include "sale/sale.h"

namespace tarvo {

// A key the layers below press holds no sale (their interface cannot name
// it): the key takes the register's sale, as a click does.
void RegisterKeyHandlers::BDep_Click(int page) { tarvo::BDep_Click(CurrentSale(), page); }
void RegisterKeyHandlers::BSys_Click(int index) { tarvo::BSys_Click(CurrentSale(), index); }
void RegisterKeyHandlers::BOp_Click(int index) { tarvo::BOp_Click(CurrentSale(), index); }
void RegisterKeyHandlers::mTotalRegister_Click() { tarvo::mTotalRegister_Click(CurrentSale()); }

ServiceSet ProgramServices::Set() {
    ServiceSet set;
    set.sale = &sale;
    set.print = &print;
    set.devices = &devices;
    set.card = &card;
    set.office = &office;
    set.inventory = &inventory;
    set.transfer = &transfer;
    set.online = &online;
    set.prompt = &prompt;
    set.keys = &keys;
    set.pages = &pages;
    set.saleObserver = &saleObserver;
    return set;
}

}  // namespace tarvo
