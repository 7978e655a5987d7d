// The transaction in progress: the sale lines (indexed 1 to 400, index 0
// unused), the totals and the sale-wide state.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "common/money.h"
#include "config/register_mode.h"
#include "data/entry_page.h"
#include "data/sale_line.h"

namespace tarvo {

// How a scheduled send that waited for the sale's end runs at the next
// sale's start: as it was due to run.
enum class PendingSend : std::uint8_t {
    None,        // none is waiting
    Background,  // the interval's and the send after a sale: hidden, the keys live
    Shown,       // a fixed-time session: its window shown, the keys held
};

struct SaleState {
    std::array<SaleLine, kMaxSaleLines + 1> lines{};  // SaleLine 1..itemCount
    std::int32_t itemCount = 0;

    // SaleTotals
    Money subtotal, saleDiscount, tax1, tax2, tax3, total, paid, balanceDue, change;
    bool refund = false;
    std::string invoiceStatus;

    // sale-wide state
    double quantity = 1.0;
    std::string caseLetter;
    std::string lineKind;
    std::int32_t salesmanIndex = 0;
    std::string saleReference;
    bool voidMode = false, returnMode = false, exchangeMode = false, exchangeStarted = false;
    bool priceSearch = false, stockSearch = false;
    std::array<double, 4> taxRate{};  // 1..3
    std::array<bool, 4> taxExempt{};  // 1..3
    std::int16_t taxStatus = 0;
    std::int16_t paymentCount = 0;
    bool tenderLinesAdded = false;
    bool cardInSale = false;
    bool suspended = false;

    // register mode and modifiers
    RegisterMode mode = RegisterMode::Sales;
    bool stockCount = false;
    bool training = false;

    // client shown in the client panel
    std::string clientName, clientAddress, clientPhone, clientExtra;
    std::int16_t clientPriceLevel = 1;
    double clientDiscount = 0;
    std::string clientNumber, clientAccountType;  // client number (columns 12-19), account type (column 11)

    // product entry
    std::int32_t scaleProductRecNo = 0;   // product record waiting for a weight, 0 none
    std::int32_t scaleRequestCount = -1;  // line count when the weight was asked for, -1 none pending
    std::string scaleLineKind;            // lineKind of the line waiting for the weight
    std::string departmentPrice;          // price typed with a department key
    std::string onlineProduct;            // product of the online stock check and the price change
    std::string purchaseVendor;           // vendor of the purchase in progress, "" none chosen
    std::string fetchedDocNumber;         // the back office's number of the document fetched into the sale
    std::string serverDocNumber;          // the server's number of the document being sent, "" none yet
    bool serverDocClosed = false;         // the server confirmed the document's closing request
    std::string importedFile;             // the purchase-order file the document was read from, "" none
    std::uint64_t importedDigest = 0;     // a digest of that file's bytes as they were read

    // sale start
    std::string clientCode, saleClientId;  // client of the sale; the id is the client record's columns 1-8, trimmed
    // Document header of an order or purchase: filled by the entry form's
    // order and purchase pages, order defaults put back at every sale start.
    std::string docDeliveryDate, docPriority, docType, docComment;
    std::string docCancelBackOrders, docSupplyMethod, docDeliveryMethod;
    std::string docVendorOrderNo, docCancelDate;  // purchases only
    std::array<SalePayment, 11> payments{};       // tenders 1..10
    bool sendPending = false;                     // a scheduled send fell due during a sale
    // That send is one the cashier sees (a fixed-time session: its window,
    // the keys held); else it runs hidden in the background.
    bool sendPendingShown = false;

    // documents started from the Mode page
    EntryPage searchKind = EntryPage::None;  // the page the entry form is open on
    std::string orderKind;                   // "1" client order, "2" store order
    // What an order key found before it set the order kind and, for a store
    // order, the three tax exemptions: the order page gives it back when it
    // is left without saving.
    struct OrderKeyBefore {
        bool pending = false;
        std::array<bool, 4> taxExempt{};
        std::string orderKind;
    } orderKeyBefore;
    bool purchaseIsOrder = false;          // the purchase is a purchase order
    std::int16_t adjustmentDirection = 0;  // stock adjustment: -1 shortage, +1 overage
    std::string adjustmentReason;          // the reason digit "1".."9" typed for it, "" when refused
};

}  // namespace tarvo
