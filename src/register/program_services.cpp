/*
 * Each RegisterKeyHandlers method forwards to the free function of the same name with the sale it
 * is given. Set gathers the address of every member service into one ServiceSet.
 */
#include "register/program_services.h"

#include "register/register_keys.h"
#include "register/total_key.h"
#include "sale/sale.h"

namespace tarvo {

// A key the layers below press works on the sale they hand it.
void RegisterKeyHandlers::BDep_Click(Sale& sale, int page) { tarvo::BDep_Click(sale, page); }
// The tarvo:: qualifier is needed; unqualified, the name would find this member and call itself
// forever.
void RegisterKeyHandlers::BSys_Click(Sale& sale, int index) { tarvo::BSys_Click(sale, index); }
void RegisterKeyHandlers::BOp_Click(Sale& sale, int index) { tarvo::BOp_Click(sale, index); }
void RegisterKeyHandlers::mTotalRegister_Click(Sale& sale) { tarvo::mTotalRegister_Click(sale); }

ServiceSet ProgramServices::Set() {
    // The set holds pointers into this object, so it is valid only while this ProgramServices
    // lives.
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
