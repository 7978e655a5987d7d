/*
 * Implements the pick list's behaviour over the shared gSearchList state. SearchForm_Open resets
 * that state from the opener's setup, builds a fresh form on the window that was set and calls
 * Load, which counts the listed file, reads the colours, lays out the grid and fills the first
 * page. The paging buttons and keys move gListTop and refill rows 2..gListRows from the index,
 * while the arrows move the bar within the page. Select and Exit unload the form, show the
 * register again and then hand the chosen record, or none, to the sale, client or purchase code.
 * After each change the view is told through Search_Update.
 */
#include "forms/search_form.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "common/fields.h"
#include "common/numbers.h"
#include "config/constants.h"
#include "config/settings.h"
#include "config/text_tables.h"
#include "data/data_state.h"
#include "data/lookups.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "sale/clients.h"
#include "sale/pending_request.h"
#include "sale/product_entry.h"
#include "sale/sale.h"
#include "sale/sale_state.h"
#include "screen/controls.h"

namespace tarvo {

// Shared with the openers, which set the mode, rows, widths and font before SearchForm_Open, and
// with the view, which reads the geometry the form derives.
SearchListState gSearchList;

namespace {

// The key codes the form answers.
constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;
constexpr int kKeyPageUp = 33;
constexpr int kKeyPageDown = 34;
constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;
constexpr int kKeyPadPlus = 107;
constexpr int kKeyEquals = 187;  // "=" of the main keyboard, "+" with Shift

// The price column's format for product and alias rows.
constexpr const char* kPriceFormat = "##,##0.00";

// Cell returns a reference, so a missing cell needs a lasting empty string to point at.
const std::string kNoText;

// Right keeps leading blanks and drops trailing ones; Both drops both.
std::string Right(std::string_view record, std::size_t column, std::size_t width) {
    return std::string(TrimRightView(Mid(record, column, width)));
}

std::string Both(std::string_view record, std::size_t column, std::size_t width) {
    return std::string(TrimView(Mid(record, column, width)));
}

bool ProductMode(SearchMode mode) { return mode == SearchMode::Products || mode == SearchMode::Aliases; }

// The record number an index entry names (its digits from `column`), 0 when
// it names none.
std::int32_t IndexRecord(std::string_view entry, std::size_t column) {
    // Six characters from `column` are read as a number in 0..999999. List_Populate's range check
    // treats a result of 0 as no record, so such an entry is skipped.
    return static_cast<std::int32_t>(Num_ToInteger(Num_Val(Mid(entry, column, 6)), 0, 999999).value_or(0));
}

// The product whose key an alias names, looked up as typed: an alias is no
// scanned bar code, so no price is read out of it.
std::int32_t AliasProduct(std::string_view entry) {
    // The alias's 20-character key at column 19, trimmed; 0 when no product matches it.
    const std::optional<ProductMatch> found = Product_Find(Both(entry, 19, 20));
    return found ? found->recNo : 0;
}

// Run after every unload, so the cashier is back at the register's entry box.
void Register_Show() {
    Screen().SetVisible(kRegisterForm, true);
    Screen().SetFocus(kEntryBox);
}

// One window, and at most one form on it; each SearchForm_Open replaces the form.
SearchView* gView = nullptr;
std::optional<SearchForm> gForm;

}  // namespace

// Only plain digits are accepted, and the bound is checked after each digit, so a long string
// stops early. Examples: " 255 " gives 255, "-1" and "16777216" give `otherwise`, and "" gives
// `otherwise`.
std::uint32_t SearchColour(const std::string& setting, std::uint32_t otherwise) {
    const std::string_view t = TrimView(setting);
    if (t.empty()) return otherwise;
    std::uint64_t v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return otherwise;  // a sign, a fraction, a word
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
        if (v > 0xFFFFFF) return otherwise;
    }
    return static_cast<std::uint32_t>(v);
}

// ---- load and layout -------------------------------------------------------------------

void SearchForm::Load() {
    SearchListState& st = gSearchList;
    DataState& d = gData;
    loaded_ = true;
    // An open list keeps scheduled sessions (and their index rebuilds) away.
    gReg.gSearchFormOpen = true;
    // With the close box greyed, the form is left through Select or Exit, and their Unload clears
    // gSearchFormOpen.
    view_.Search_SetCloseButton(false);
    switch (st.gSearchMode) {
    case SearchMode::Products: st.gListEntryCount = d.gAuxCount; break;
    case SearchMode::Clients: st.gListEntryCount = d.gCuxCount; break;
    // Vendors have no word index, so the page range becomes the whole vendor file. The other modes
    // keep the gSearchFirst and gSearchLast that the opener's search left.
    case SearchMode::Vendors:
        st.gListEntryCount = d.gVendorCount;
        d.gSearchFirst = 1;
        d.gSearchLast = d.gVendorCount;
        break;
    case SearchMode::Aliases: st.gListEntryCount = d.gPaxCount; break;
    default: st.gListEntryCount = 0; break;
    }
    // The greeting's fore colour is a number; it is turned into text only to pass the same range
    // check as the two text settings.
    st.gListBackColour = SearchColour(gSettings.gColour450, 0xFFFFFF);
    st.gListTextColour = SearchColour(std::to_string(gSettings.gGreetingForeColour), 0);
    st.gListSelectColour = SearchColour(gSettings.gSelectedRowColour, 0x0000FF);
    // Layout comes before Show so the view builds its grid at the form's geometry; the rows are
    // filled only once the view holds the form.
    List_Layout();
    view_.Search_Show(*this);
    st.gListTop = d.gSearchFirst;
    List_Populate();
    // The bar starts on the first entry row; row 1 is the headings.
    st.gListSelected = 2;
    List_Highlight();
}

void SearchForm::List_Layout() {
    SearchListState& st = gSearchList;
    // Each row gets an equal share of the list height. With 20 rows that is 8000 / 20 = 400 twips,
    // and CellHeight is 390. The max guards a zero row count.
    pitch_ = kSearchListHeight / std::max(st.gListRows, 1);
    int left = kSearchListLeft;
    for (int k = 1; k <= kSearchColumns; ++k) {
        const auto at = static_cast<std::size_t>(k);
        // Each column takes its percent of the list width, and its left edge is where the previous
        // column ended. Starting at 30, a 10 % column is 1194 twips wide, so the next one starts
        // at 1224.
        st.gListColumnTwips[at] = st.gListColumnPercent[at] * kSearchListWidth / 100;
        st.gListColumnLeft[at] = left;
        left += st.gListColumnTwips[at];
    }
    // Every cell is emptied first; row 1 then takes the headings for this mode and language.
    for (auto& row : cells_) row.fill(std::string());
    const int language = TextLanguage(gSettings);
    for (int k = 1; k <= kSearchColumns; ++k)
        cells_[1][static_cast<std::size_t>(k)] =
            ListColumnTitle(gConstants.tables, static_cast<int>(st.gSearchMode), k, language);
    const bool hints = gSettings.gKeyboardHints != 0;
    // Any language other than 2 takes the English captions.
    const bool french = language == 2;
    selectCaption_ = french ? "Choisir" : "Select";
    exitCaption_ = french ? "Sortir" : "Exit";
    if (hints) {
        selectCaption_ += "\r\n{Enter +}";
        exitCaption_ += "\r\n{Esc}";
    }
    view_.Search_Layout(*this);
}

// ---- the rows ----------------------------------------------------------------------------

const std::string& SearchForm::Cell(int row, int column) const {
    if (row < 1 || row > kSearchMaxRows || column < 1 || column > kSearchColumns) return kNoText;
    return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

std::uint32_t SearchForm::RowTextColour(int row) const {
    const SearchListState& st = gSearchList;
    // Only the row under the bar takes the select colour.
    return row == st.gListSelected ? st.gListSelectColour : st.gListTextColour;
}

void SearchForm::Row_Clear(int row) {
    gSearchList.gListRowRecord[static_cast<std::size_t>(row)] = 0;
    cells_[static_cast<std::size_t>(row)].fill(std::string());
}

// Fills `row` with record `record` of the listed file; `entry` is its place
// in the search result.
void SearchForm::Populate_Row(int row, std::int32_t entry, std::int32_t record) {
    const SearchListState& st = gSearchList;
    const DataState& d = gData;
    // Kept so Select can hand this record on without reading the row's text.
    gSearchList.gListRowRecord[static_cast<std::size_t>(row)] = record;
    auto& c = cells_[static_cast<std::size_t>(row)];
    // Entries are numbered from the search's first entry. With gSearchFirst 40, entry 42 shows as
    // "3".
    const std::string position = std::to_string(entry - d.gSearchFirst + 1);
    switch (st.gSearchMode) {
    case SearchMode::Products:
    case SearchMode::Aliases: {
        const std::string_view rec = d.products.View(record);
        // The key is read at column 12 when products are keyed by number, otherwise at column 40.
        const std::size_t keyColumn = gSettings.gProductKeyMode.asNumber == ProductKey::Number ? 12 : 40;
        // Index 0 is unused; column 1 is the entry's place, and the price read at column 100 is
        // formatted with kPriceFormat.
        c = {"",
             position,
             Right(rec, keyColumn, 20),
             Right(rec, 60, 30),
             Num_Format(Num_Val(Mid(rec, 100, 10)), kPriceFormat),
             Right(rec, 180, 10),
             Right(rec, 190, 10),
             Right(rec, 200, 10),
             Right(rec, 250, 14)};
        break;
    }
    case SearchMode::Clients: {
        const std::string_view rec = d.clients.View(record);
        // Two 30-character fields are each trimmed and then joined with one blank into a single
        // column.
        c = {"",
             position,
             Right(rec, 12, 8),
             Right(rec, 20, 30),
             Both(rec, 80, 30) + " " + Both(rec, 110, 30),
             Right(rec, 140, 20),
             Right(rec, 210, 1),
             Right(rec, 205, 5),
             Right(rec, 190, 15)};
        break;
    }
    case SearchMode::Vendors: {
        const std::string_view rec = d.vendors.View(record);
        // Vendor rows show no place number and fill only columns 1 to 5; columns 6 to 8 stay
        // empty.
        c = {"",
             Both(rec, 9, 40),
             Both(rec, 181, 20),
             Both(rec, 221, 25),
             Both(rec, 246, 10),
             Both(rec, 256, 100),
             "",
             "",
             ""};
        break;
    }
    default: Row_Clear(row); break;
    }
}

void SearchForm::List_Populate() {
    SearchListState& st = gSearchList;
    const DataState& d = gData;
    // A top or last entry outside 1..gListEntryCount leaves the rows and the bar as they were,
    // without redrawing.
    if (st.gListTop < 1 || st.gListTop > st.gListEntryCount || d.gSearchLast < 1 || d.gSearchLast > st.gListEntryCount)
        return;
    int next = 2;
    // Rows are filled from row 2 until the grid is full or gSearchLast is passed. An entry whose
    // record is outside the file takes no row, so a page can read more than gListRows - 1 entries.
    for (std::int32_t i = st.gListTop; i <= d.gSearchLast && next <= st.gListRows; ++i) {
        std::int32_t r = 0;
        bool listed = false;
        switch (st.gSearchMode) {
        case SearchMode::Products:
            r = IndexRecord(d.auxIndex.View(i), 33);
            listed = r >= 1 && r <= d.gProductCount;
            break;
        case SearchMode::Aliases:
            r = AliasProduct(d.paxIndex.View(i));
            listed = r >= 1 && r <= d.gProductCount;
            break;
        case SearchMode::Clients:
            r = IndexRecord(d.cuxIndex.View(i), 23);
            listed = r >= 1 && r <= d.gClientCount;
            break;
        case SearchMode::Vendors:
            // For vendors the entry number is the record number.
            r = i;
            listed = true;
            break;
        default: break;
        }
        if (!listed) continue;
        Populate_Row(next, i, r);
        ++next;
    }
    // This stays 1 when nothing was placed, since next is still 2; the arrow keys then do nothing.
    st.gListLastRow = static_cast<std::int16_t>(next - 1);
    for (int row = next; row <= st.gListRows; ++row) Row_Clear(row);
    // When a shorter page, such as the last one, leaves the bar below the last entry, the bar
    // returns to the first entry.
    if (st.gListSelected > st.gListLastRow) st.gListSelected = 2;
    List_Highlight();
}

void SearchForm::List_Highlight() { view_.Search_Update(*this); }

// ---- scrolling ---------------------------------------------------------------------------

void SearchForm::Scroll(std::int32_t top) {
    gSearchList.gListTop = top;
    List_Populate();
}

void SearchForm::Button1_Click() {
    if (!loaded_) return;
    // The top moves one entry but never past gSearchLast, so at least one entry stays readable.
    Scroll(std::min(gSearchList.gListTop + 1, gData.gSearchLast));
}

void SearchForm::Button2_Click() {
    if (!loaded_) return;
    Scroll(std::max(gSearchList.gListTop - 1, gData.gSearchFirst));
}

void SearchForm::Button3_Click() {
    if (!loaded_) return;
    // A page is gListRows - 1 entries: with 20 rows the top moves 19 entries, still capped at
    // gSearchLast.
    Scroll(std::min(gSearchList.gListTop + (gSearchList.gListRows - 1), gData.gSearchLast));
}

void SearchForm::Button4_Click() {
    if (!loaded_) return;
    Scroll(std::max(gSearchList.gListTop - (gSearchList.gListRows - 1), gData.gSearchFirst));
}

// ---- keys and clicks ---------------------------------------------------------------------

void SearchForm::KeyDown(int keyCode, int shift) {
    if (!loaded_) return;
    SearchListState& st = gSearchList;
    // With any modifier only "=" acts (the "+" of Shift); every other modified key, Enter
    // included, is ignored.
    if (shift != 0) {
        if (keyCode == kKeyEquals) ChooseButton_Click();
        return;
    }
    switch (keyCode) {
    case kKeyEnter:
    case kKeyPadPlus: ChooseButton_Click(); return;
    case kKeyEscape: ExitButton_Click(); return;
    case kKeyPageUp: Button4_Click(); return;
    case kKeyPageDown: Button3_Click(); return;
    case kKeyLeft:
    case kKeyUp:
        // The bar wraps within the page; an empty page has no row for it.
        if (st.gListLastRow < 2) return;
        // From row 2, Up wraps to the last filled row.
        st.gListSelected = st.gListSelected - 1 < 2 ? st.gListLastRow : st.gListSelected - 1;
        List_Highlight();
        return;
    case kKeyRight:
    case kKeyDown:
        if (st.gListLastRow < 2) return;
        // From the last filled row, Down wraps to row 2.
        st.gListSelected = st.gListSelected + 1 > st.gListLastRow ? 2 : st.gListSelected + 1;
        List_Highlight();
        return;
    default: return;
    }
}

void SearchForm::Cell_Focus(int row) {
    if (!loaded_) return;
    // The headings are no entry: a click on one leaves the bar where it is.
    if (row < 2 || row > gSearchList.gListLastRow) return;
    gSearchList.gListSelected = row;
    List_Highlight();
}

// ---- select and exit ---------------------------------------------------------------------

void SearchForm::Unload() {
    loaded_ = false;
    gReg.gSearchFormOpen = false;
    view_.Search_Hide();
}

void SearchForm::ChooseButton_Click() {
    if (!loaded_) return;
    const SearchListState& st = gSearchList;
    DataState& d = gData;
    Sale& sale = CurrentSale();
    const int selected = st.gListSelected;
    const std::int32_t r =
        selected >= 1 && selected <= kSearchMaxRows ? st.gListRowRecord[static_cast<std::size_t>(selected)] : 0;
    const SearchMode mode = st.gSearchMode;
    if (ProductMode(mode)) {
        // The line kind is taken before unloading; the client and vendor numbers are stored for
        // the code that runs after it, as 0 when the bar's row is empty.
        sale.TakeLineKind(LineKind::Product);
    } else if (mode == SearchMode::Clients) {
        d.gClientRecNo = r;
    } else if (mode == SearchMode::Vendors) {
        d.gVendorRecNo = r;
    }
    // The register is shown again before the record is handed on, so that work runs with the
    // register in front.
    Unload();
    Register_Show();
    if (ProductMode(mode)) {
        // An empty row adds nothing, though the product line kind has already been taken.
        if (r == 0) return;
        ProductMatch product;
        product.recNo = r;
        // Outside the product file, only the record number is passed on.
        if (r >= 1 && r <= d.products.RecordCount()) product.record = d.products.View(r);
        // The sale engine expands a line added as a kit.
        SaleEngine().Add(sale, product, Line_PendingRequest(sale.State(), d, LineKind::Product));
    } else if (mode == SearchMode::Clients) {
        if (r != 0) Client_Process(sale);
    } else if (mode == SearchMode::Vendors) {
        // A chosen vendor goes on to the purchase header; an empty row cancels the purchase as
        // Exit does.
        if (r != 0)
            Inventory().Purchase_CollectInformation(sale);
        else
            Inventory().Purchase_Cancel(sale);
    }
}

void SearchForm::ExitButton_Click() {
    if (!loaded_) return;
    DataState& d = gData;
    const SearchMode mode = gSearchList.gSearchMode;
    // Exit drops the client choice; a product list needs nothing beyond the emptied entry box.
    if (mode == SearchMode::Clients) d.gClientRecNo = 0;
    Unload();
    Screen().SetText(kEntryBox, "");
    Register_Show();
    if (mode == SearchMode::Vendors) {
        d.gVendorRecNo = 0;
        // The cashier's Exit starts the work: the purchase cancelled is the
        // register's.
        Inventory().Purchase_Cancel(CurrentSale());
    }
}

// ---- the program's form ------------------------------------------------------------------

void SearchForm_SetView(SearchView* view) {
    // A form loaded in the window that goes away goes with it.
    if (view != gView && gForm) {
        // Unload will not run for a dropped form, so the open flag is cleared here.
        if (gForm->IsLoaded()) gReg.gSearchFormOpen = false;
        gForm.reset();
    }
    gView = view;
}

bool SearchForm_Open(const SearchFormSetup& setup) {
    if (gView == nullptr) return false;
    SearchListState& st = gSearchList;
    // Every opening starts from the defaults, colours and bar included; Load then reads the
    // settings again.
    st = SearchListState{};
    st.gSearchMode = setup.mode;
    // The grid has 25 rows at most, and a heading row and an entry row at least.
    st.gListRows = std::clamp(setup.rows, 2, kSearchMaxRows);
    for (int k = 1; k <= kSearchColumns; ++k)
        st.gListColumnPercent[static_cast<std::size_t>(k)] = std::max(setup.widths[static_cast<std::size_t>(k - 1)], 0);
    st.gListFontSize = static_cast<std::int16_t>(setup.fontSize);
    // Destroys any earlier form before the new one is built on the current window.
    gForm.emplace(*gView);
    gForm->Load();
    // The register is hidden only after Load has shown the list.
    Screen().SetVisible(kRegisterForm, false);
    return true;
}

SearchForm* SearchForm_Current() { return gForm ? &*gForm : nullptr; }

}  // namespace tarvo
