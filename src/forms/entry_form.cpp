/*
 * Lets the cashier fill in a page of labelled boxes for a new client, a new product, a customer
 * order header or a purchase header, then stores it in the data files or in the sale. Load picks
 * the page from the sale's search kind, builds one row per field from the text tables, fills
 * defaults and hides the register. Keys and clicks move a single cursor over the rows and then the
 * visible buttons. A save button records what should follow its save, and Save cleans the rows and
 * runs the page's branch, which unloads the form and brings the register back only on success. One
 * form lives at a time, in a module-level optional created by EntryForm_Open over the view given
 * to EntryForm_SetView.
 */
#include "forms/entry_form.h"

#include <cctype>
#include <optional>

#include "common/dates.h"
#include "common/fields.h"
#include "common/numbers.h"
#include "common/text_clean.h"
#include "config/settings.h"
#include "config/text_tables.h"
#include "data/data_state.h"
#include "data/log.h"
#include "data/lookups.h"
#include "forms/new_entries.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "print/office_slips.h"
#include "sale/clients.h"
#include "sale/modes.h"
#include "sale/sale.h"
#include "sale/sale_state.h"
#include "screen/controls.h"
#include "screen/messages.h"

namespace tarvo {

// Row 0 and column 0 are empty because buttons are numbered from 1 and the column is the language
// number from Language(), so both index the table directly.
const std::array<std::array<const char*, 3>, kEntryButtons + 1> EntryCaptions::kButtons = {{
    {"", "", ""},
    {"", "Save\r\nPrint", "Sauver\r\nImprimer"},
    {"", "Save\r\nAdd to Sale", "Sauver\r\nContinuer"},
    {"", "Save\r\nExit", "Sauver\r\nSortir"},
    {"", "Abort\r\nExit", "Sortir"},
}};

namespace {

// The largest value that fits in 24 bits; EntryColour refuses anything above it.
constexpr std::int32_t kLargestColour = 16777215;
// How far a taken client number is stepped on before the form gives up.
constexpr int kNumberSteps = 100000;

int Language() { return TextLanguage(gSettings); }
bool KeyHints() { return gSettings.gKeyboardHints != 0; }
bool AutoClientNumber() { return gSettings.gClientEntryOption; }
// A box of spaces counts as blank here, though DataEntry_Check counts any character as data.
bool Blank(const std::string& s) { return TrimView(s).empty(); }

bool AllDigits(std::string_view s) {
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    // An empty string is not a number, so "" fails every digit check below.
    return !s.empty();
}

// The client number after `number` (8 digits), wrapping after 99999999.
std::string NextNumber(const std::string& number) {
    // Text that is not 1 to 8 digits restarts the count from 0; for example "00000041" gives
    // "00000042", "99999999" wraps to "00000000", and "abc" gives "00000001".
    long long n = AllDigits(number) && number.size() <= 8 ? std::stoll(number) : 0;
    std::string t = std::to_string((n + 1) % 100000000);
    return std::string(8 - t.size(), '0') + t;
}

// `number` when it is free, else the first free number after it; "" when
// none was found.
std::string FirstFree(std::string number) {
    for (int i = 0; i < kNumberSteps; ++i) {
        // The start number itself is tried first, so a free proposal is kept unchanged.
        if (!ClientNumber_Taken(number)) return number;
        number = NextNumber(number);
    }
    return {};
}

// The number the form proposes now: from the business date (the clock's
// date before a login) and the clock's time of day.
std::string ProposedNumber() {
    const LocalTime now = Reg().clock->Now();
    const std::string& business = gReg.gBusinessDate;
    // Any business date that is not exactly 8 digits falls back to the clock's date.
    const std::string date = business.size() == 8 && AllDigits(business) ? business : DateText(now);
    return Number_Generate(date, now.hour, now.minute, now.second);
}

}  // namespace

// Takes the trimmed setting only when it is 1 to 8 digits and no larger than kLargestColour; "",
// "red" or "16777216" all give `otherwise`.
std::int32_t EntryColour(const std::string& setting, std::int32_t otherwise) {
    const std::string_view t = TrimView(setting);
    if (!AllDigits(t) || t.size() > 8) return otherwise;
    const long v = std::stol(std::string(t));
    return v <= kLargestColour ? static_cast<std::int32_t>(v) : otherwise;
}

// Builds an 8-character number from a 3-digit day part and a 5-digit seconds part; for example
// "20240315" at 10:30:05 gives day = 20 x 365 + 3 x 31 + 15 = 7408, 7408 / 3 = 2469 kept as "469",
// and 37805 seconds, so "46937805".
std::string Number_Generate(const std::string& date, int hour, int minute, int second) {
    const long long seconds = static_cast<long long>(hour) * 3600 + minute * 60 + second;
    long long y = 0, m = 0, d = 0;
    // A date that is not 8 digits leaves y, m and d at 0, so day becomes 731460 after the sign
    // flip and the day part is "820".
    if (date.size() >= 8 && AllDigits(date.substr(0, 8))) {
        y = std::stoll(date.substr(0, 4));
        m = std::stoll(date.substr(4, 2));
        d = std::stoll(date.substr(6, 2));
    }
    long long day = (y - 2004) * 365 + m * 31 + d;
    if (day < 0) day = -day;  // a date before 2004 still gives three digits
    const std::string part1 = "000" + std::to_string(day / 3);
    const std::string part2 = "00000" + std::to_string(seconds);
    // Only the last digits are kept, so a day part above 999 loses its leading digits; the seconds
    // of a day (at most 86399) fit the five digits.
    return part1.substr(part1.size() - 3) + part2.substr(part2.size() - 5);
}

// ---- load and pages ---------------------------------------------------------------------

void EntryForm::Load(Sale& sale) {
    loaded_ = true;
    sale_ = &sale;
    // Reopening starts from a blank state, so a pending exit confirmation or save choice from an
    // earlier page does not carry over.
    s_ = EntryFormState{};
    s_.gSearchKind = sale_->State().searchKind;
    // The greeting colour is a number, turned into text so it goes through the same check as the
    // text setting.
    s_.gListTextColour = EntryColour(std::to_string(gSettings.gGreetingForeColour), 0);
    s_.gListSelectColour = EntryColour(gSettings.gSelectedRowColour, 255);
    rows_.assign(1, EntryRow{});
    proposed_.clear();
    message_.clear();
    for (int k = 1; k <= kEntryButtons; ++k)
        buttonCaption_[static_cast<std::size_t>(k)] = EntryCaptions::kButtons[static_cast<std::size_t>(k)][Language()];
    // With keyboard hints on, the exit button shows its hint caption in place of the table's.
    if (KeyHints()) buttonCaption_[kEntryExit] = EntryCaptions::kExitHints[Language()];

    switch (s_.gSearchKind) {
    case EntryPage::NewClient: Client_Setup(); break;
    case EntryPage::NewProduct: Product_Setup(); break;
    case EntryPage::Order: Order_Setup(); break;
    case EntryPage::PurchaseOrder:
    case EntryPage::Purchase: Purchase_Setup(); break;
    default:
        // An opener that names no page gets the form closed again at once.
        Exit();
        return;
    }
    view_.Entry_Show(*this);
    // With automatic client numbers, row 1 already holds the proposed number, so the cursor starts
    // on row 2.
    s_.gListSelected = s_.gSearchKind == EntryPage::NewClient && AutoClientNumber() ? 2 : 1;
    Entry_Highlight();
    // The register form is hidden while the page is open; Unload shows it again.
    Screen().SetVisible(kRegisterForm, false);
    Update();
}

// rows_ gets rows + 1 entries so that row i is rows_[i]; `kind` picks the title and prompt tables,
// and the width table is read with kind - 2.
void EntryForm::Rows_Setup(int kind, int rows, std::array<int, 3> percent, int fontSize) {
    s_.gListRows = rows;
    s_.gListColumnPercent = percent;
    s_.gListFontSize = static_cast<std::int16_t>(fontSize);
    rows_.assign(static_cast<std::size_t>(rows + 1), EntryRow{});
    const TextTables& t = gConstants.tables;
    for (int i = 1; i <= rows; ++i) {
        EntryRow& r = rows_[static_cast<std::size_t>(i)];
        r.caption = ListColumnTitle(t, kind, i, Language());
        r.help = EntryFieldPrompt(t, kind, i, Language());
        r.width = EntryFieldWidth(t, kind - 2, i);
    }
}

void EntryForm::Client_Setup() {
    Rows_Setup(3, kNewClientFields, {20, 50, 30}, 16);
    if (AutoClientNumber()) {
        // When no number is free, proposed_ is "" and row 1 is left empty.
        proposed_ = FirstFree(ProposedNumber());
        Row_Set(1, proposed_);
    }
    // The client of the sale is the default template.
    Row_Set(11, Trim(sale_->State().clientNumber));
}

void EntryForm::Product_Setup() { Rows_Setup(4, kNewProductFields, {25, 45, 30}, 13); }

void EntryForm::Order_Setup() {
    Rows_Setup(5, 7, {20, 40, 40}, 13);
    const SaleState& s = sale_->State();
    // Row i is filled from values[i - 1], so this order must match the order page's rows.
    const std::string* values[] = {&s.docType,         &s.docPriority,       &s.docDeliveryDate, &s.docCancelBackOrders,
                                   &s.docSupplyMethod, &s.docDeliveryMethod, &s.docComment};
    for (int i = 1; i <= 7; ++i) Row_Set(i, *values[i - 1]);
}

void EntryForm::Purchase_Setup() {
    // A purchase starts from its own defaults, whatever the sale held.
    Sale::DocumentHeader h;
    h.priority = "2";
    h.type = "1";
    h.cancelBackOrders = "1";
    // The defaults are handed to the sale before the rows are built, so the sale holds them even
    // if the page is left unsaved.
    sale_->TakeHeader(h);
    Rows_Setup(6, 9, {20, 40, 40}, 13);
    Row_Set(1, h.supplyMethod);
    Row_Set(2, h.vendorOrderNo);
    Row_Set(5, h.cancelBackOrders);
    Row_Set(7, h.priority);
    Row_Set(8, h.type);
    // Rows 3, 4 and 6 are not set here.
    Row_Set(9, h.comment);
}

void EntryForm::Row_Set(int row, const std::string& text) {
    // A row outside 1..gListRows is ignored; a width of 0 means no limit, and with width 8,
    // "123456789" is stored as "12345678".
    if (row < 1 || row > s_.gListRows) return;
    EntryRow& r = rows_[static_cast<std::size_t>(row)];
    // The box takes no more than its field's width.
    r.text = r.width > 0 && static_cast<int>(text.size()) > r.width ? text.substr(0, static_cast<std::size_t>(r.width))
                                                                    : text;
}

// ---- geometry -----------------------------------------------------------------------------

EntryRowLayout EntryForm::RowLayout(int i) const {
    EntryRowLayout l;
    // With no rows there is nothing to lay out and the pitch division below would divide by zero.
    if (s_.gListRows < 1) return l;
    const int pitch = kEntryRowsHeight / s_.gListRows;
    const int top = (i - 1) * pitch;
    // Each row takes an equal share of kEntryRowsHeight, less 10 units of gap, and the three
    // columns take their percentages of kEntryColumnsWidth.
    const int height = pitch - 10;
    const auto width = [this](int column) {
        return s_.gListColumnPercent[static_cast<std::size_t>(column)] * kEntryColumnsWidth / 100;
    };
    l.caption = {kEntryLeft, top, width(0), height};
    l.entry = {kEntryLeft + width(0), top, width(1), height};
    l.help = {kEntryLeft + width(0) + width(1), top, width(2), height};
    return l;
}

EntryFormLayout EntryForm::Entry_Layout() const {
    EntryFormLayout l;
    l.rows.resize(static_cast<std::size_t>(s_.gListRows + 1));
    // Index 0 of rows stays empty so layouts line up with row numbers.
    for (int i = 1; i <= s_.gListRows; ++i) l.rows[static_cast<std::size_t>(i)] = RowLayout(i);
    for (int k = 1; k <= kEntryButtons; ++k) l.buttons[static_cast<std::size_t>(k)] = ButtonLayout(k);
    l.message = MessageLayout();
    return l;
}

FormRect EntryForm::MessageLayout() const { return {kEntryLeft, kEntryRowsHeight + 40, kEntryColumnsWidth, 420}; }

FormRect EntryForm::ButtonLayout(int button) const {
    // Four places across the form, one per button whether shown or not, so a
    // button stands in the same place on every page.
    const int slot = kEntryColumnsWidth / kEntryButtons;
    // Each slot has 30 units of margin on each side, and the buttons sit 500 units below the rows.
    return {kEntryLeft + (button - 1) * slot + 30, kEntryRowsHeight + 500, slot - 60, 1000};
}

bool EntryForm::ButtonVisible(int button) const {
    switch (button) {
    // Save + Print shows on the client and product pages, and Save + Add to Sale only on the
    // client page; Save + Exit and Exit show on every page.
    case kEntrySavePrint: return s_.gSearchKind == EntryPage::NewClient || s_.gSearchKind == EntryPage::NewProduct;
    case kEntrySaveAdd: return s_.gSearchKind == EntryPage::NewClient;
    case kEntrySaveExit:
    case kEntryExit: return true;
    default: return false;
    }
}

// ---- cursor and keys -------------------------------------------------------------------------

void EntryForm::Entry_Highlight() {
    for (int i = 1; i <= s_.gListRows; ++i)
        rows_[static_cast<std::size_t>(i)].colour = i == s_.gListSelected ? s_.gListSelectColour : s_.gListTextColour;
}

// Positions 1..gListRows are rows and the next kEntryButtons positions are buttons; the cursor
// wraps at both ends and skips hidden buttons, and the loop ends because Save + Exit is visible on
// every page.
void EntryForm::Move(int step) {
    const int last = s_.gListRows + kEntryButtons;
    int p = s_.gListSelected;
    do {
        p += step;
        if (p > last) p = 1;
        if (p < 1) p = last;
    } while (p > s_.gListRows && !ButtonVisible(p - s_.gListRows));
    s_.gListSelected = p;
    Entry_Highlight();
    Update();
}

bool EntryForm::Form_KeyDown(int key, int shift) {
    if (!loaded_) return false;
    const auto pressAtCursor = [this] {
        // With the cursor on a row, nothing is pressed.
        if (s_.gListSelected > s_.gListRows) Button_Click(s_.gListSelected - s_.gListRows);
    };
    // With any of the three low bits of `shift` set, only key 187 is handled, as a press of the
    // button under the cursor.
    if ((shift & 7) != 0) {
        if (key != 187) return false;
        pressAtCursor();
        return true;
    }
    // Keys 13, 39 and 40 move forward, 37 and 38 move back, 27 leaves and 107 presses the button
    // under the cursor; any other key returns false and is left to the caller.
    switch (key) {
    case 13:
    case 39:
    case 40: Move(1); return true;
    case 37:
    case 38: Move(-1); return true;
    case 27: Exit(); return true;
    case 107: pressAtCursor(); return true;
    default: return false;
    }
}

void EntryForm::Row_Click(int row) {
    if (!loaded_ || row < 1 || row > s_.gListRows) return;
    s_.gListSelected = row;
    Entry_Highlight();
    Update();
}

void EntryForm::Row_Focus(int row) { Row_Click(row); }

void EntryForm::Row_Changed(int row, const std::string& text) {
    if (!loaded_ || row < 1 || row > s_.gListRows) return;
    // The text is cut to the field width before the cursor moves to that row.
    Row_Set(row, text);
    Row_Click(row);
}

void EntryForm::Button_Focus(int button) {
    // A hidden button cannot take the cursor.
    if (!loaded_ || !ButtonVisible(button)) return;
    s_.gListSelected = s_.gListRows + button;
    Entry_Highlight();
    Update();
}

void EntryForm::Button_Click(int button) {
    switch (button) {
    case kEntrySavePrint: Button7_Click(); break;
    case kEntrySaveAdd: Button6_Click(); break;
    case kEntrySaveExit: Button8_Click(); break;
    case kEntryExit: ExitButton_Click(); break;
    default: break;
    }
}

// Each save button says what follows its own save only: a refused Save +
// Print must not make a later Save + Exit print, nor a refused Save + Add to
// Sale attach the client of a later save.
void EntryForm::Button7_Click() {
    if (!loaded_ || !ButtonVisible(kEntrySavePrint)) return;
    s_.gEntryPrintAfterSave = true;
    s_.gWorkFlag = 0;
    Save();
}

void EntryForm::Button6_Click() {
    if (!loaded_ || !ButtonVisible(kEntrySaveAdd)) return;
    s_.gEntryPrintAfterSave = false;
    // A work flag of 1 makes Client_Branch hand the saved client to the sale.
    s_.gWorkFlag = 1;
    Save();
}

// This button has no visibility check because it is shown on every page.
void EntryForm::Button8_Click() {
    if (!loaded_) return;
    s_.gEntryPrintAfterSave = false;
    s_.gWorkFlag = 0;
    Save();
}

void EntryForm::ExitButton_Click() {
    if (loaded_) Exit();
}

// ---- save ------------------------------------------------------------------------------------

void EntryForm::DataEntry_Check() {
    // Any character, a space included, counts as data here; this decides both Save and the exit
    // confirmation.
    s_.gEntryHasData = false;
    for (int i = 1; i <= s_.gListRows; ++i)
        if (!rows_[static_cast<std::size_t>(i)].text.empty()) s_.gEntryHasData = true;
}

void EntryForm::Strip_Data() {
    for (int i = 1; i <= s_.gListRows; ++i) {
        EntryRow& r = rows_[static_cast<std::size_t>(i)];
        // Every row is cleaned before any branch checks it, so the checks and the saved record see
        // the cleaned text.
        r.text = Text_Clean(r.text);
    }
}

void EntryForm::Say(const std::string& text) {
    message_ = text;
    // The message shows on the form and is also written to the program log.
    ProgramLog().Write(1, "Entry form: " + text);
}

void EntryForm::Save() {
    DataEntry_Check();
    // A page with every box empty saves nothing, shows no message and is not redrawn.
    if (!s_.gEntryHasData) return;
    message_.clear();
    Strip_Data();
    bool closed = false;
    switch (s_.gSearchKind) {
    case EntryPage::NewClient: closed = Client_Branch(); break;
    case EntryPage::NewProduct: closed = Product_Branch(); break;
    case EntryPage::Order: closed = Order_Branch(); break;
    case EntryPage::PurchaseOrder:
    case EntryPage::Purchase: closed = Purchase_Branch(); break;
    default: break;
    }
    // A refused save leaves the form open; redrawing shows the message and the cleaned text,
    // whereas a closed form must not be drawn again.
    if (!closed && loaded_) {
        Entry_Highlight();
        Update();
    }
}

bool EntryForm::Client_NumberReady() {
    std::string number = Trim(RowText(1));
    if (number.empty()) {
        // With numbers typed by hand, an empty box is refused without a message.
        if (!AutoClientNumber()) return false;
        // The program gives numbers: a box left empty takes the next free one,
        // never a client without a number.
        proposed_ = FirstFree(ProposedNumber());
        if (proposed_.empty()) {
            // When no free number was found, the message shows the number generated now.
            Say(std::string(EntryCaptions::kNumberTaken[Language()]) + ProposedNumber());
            return false;
        }
        Row_Set(1, proposed_);
        return true;
    }
    // A typed number that is free is taken as it stands.
    if (!ClientNumber_Taken(number)) return true;
    // Only the form's own proposal is moved on to the next free number; a number the cashier typed
    // that is taken is refused.
    if (AutoClientNumber() && number == Trim(proposed_)) {
        // The number the form proposed was taken meanwhile: the next free one.
        const std::string next = FirstFree(NextNumber(number));
        if (!next.empty()) {
            ProgramLog().Write(1, "Entry form: client number " + number + " is taken, " + next + " proposed");
            proposed_ = next;
            Row_Set(1, next);
            return true;
        }
    }
    Say(std::string(EntryCaptions::kNumberTaken[Language()]) + number);
    return false;
}

bool EntryForm::Client_Branch() {
    // The template (row 11) and row 2 are required; a page without them is refused without a
    // message.
    if (Blank(RowText(11)) || Blank(RowText(2))) return false;
    // The template's look-up leaves the sale's client as it is. Only a
    // client of the master is a template, not one entered here.
    const std::optional<ClientMatch> model = Client_Find(Trim(RowText(11)));
    // A record number of 0 means the template is not a client of the master, so it cannot serve.
    if (!model || model->recNo == 0) return false;
    const std::string templateId(Mid(model->record, 1, 8));
    // The number is checked only after the template is accepted, so a bad template never moves the
    // proposal on.
    if (!Client_NumberReady()) return false;

    // Client_Save
    s_.gNewEntryNumber = RowText(1);
    std::vector<std::string> fields;
    for (int i = 1; i <= kNewClientFields; ++i)
        fields.push_back(EntryField_Fit(i == 11 ? templateId : RowText(i),
                                        NewEntry_FieldWidth(NewEntryKind::Client, i)));
    const std::int32_t recNo =
        NewEntry_Append(NewEntryKind::Client, NewEntry_Record(NewEntryKind::Client, fields), "Client_Save");
    // A record number of 0 means the append failed; the form stays open with the message.
    if (recNo == 0) {
        Say(EntryCaptions::kClientNotSaved[Language()]);
        return false;
    }
    for (int i = 1; i <= kNewClientFields; ++i)
        rows_[static_cast<std::size_t>(i)].text = fields[static_cast<std::size_t>(i - 1)];

    // Printing uses the new record number and comes before Unload.
    if (s_.gEntryPrintAfterSave) Print_NewClient(1, recNo);
    Unload();
    MessageLine_Show(Msg(Message::NewClientSavedSuccessfully) + Trim(s_.gNewEntryNumber), 5);
    if (s_.gWorkFlag == 1) {
        // The current client record is cleared and the new one set, so Client_Process takes the
        // client just saved.
        gData.gClientRecNo = 0;
        gData.gNewClientRecNo = recNo;
        Client_Process(*sale_);
    }
    return true;
}

bool EntryForm::Product_Branch() {
    // Row 12, the template, is required.
    if (Blank(RowText(12))) return false;
    // The template's look-up leaves the sale's product as it is.
    const std::optional<ProductMatch> model = Product_Find(Trim(RowText(12)));
    if (!model || model->recNo == 0) return false;
    const std::string templateId(Mid(model->record, 1, 8));
    // The key the register sells by (the number, or the bar code with
    // setting 250) must not name a product already: the new one could never
    // be found by it.
    const int keyRow = gSettings.gProductKeyMode.asNumber == ProductKey::Number ? 1 : 2;
    if (ProductKey_Taken(RowText(keyRow))) {
        Say(std::string(EntryCaptions::kProductTaken[Language()]) + Trim(RowText(keyRow)));
        return false;
    }

    // Product_Save
    s_.gNewEntryNumber = RowText(1);
    std::vector<std::string> fields;
    for (int i = 1; i <= kNewProductFields; ++i)
        fields.push_back(EntryField_Fit(i == 12 ? EntryField_Fit(templateId, 8) : RowText(i),
                                        NewEntry_FieldWidth(NewEntryKind::Product, i)));
    const std::int32_t recNo =
        NewEntry_Append(NewEntryKind::Product, NewEntry_Record(NewEntryKind::Product, fields), "Product_Save");
    if (recNo == 0) {
        Say(EntryCaptions::kProductNotSaved[Language()]);
        return false;
    }
    for (int i = 1; i <= kNewProductFields; ++i)
        rows_[static_cast<std::size_t>(i)].text = fields[static_cast<std::size_t>(i - 1)];

    if (s_.gEntryPrintAfterSave) Print_NewProduct(1, recNo);
    Unload();
    MessageLine_Show(Msg(Message::NewProductSavedSuccessfully) + Trim(s_.gNewEntryNumber), 5);
    return true;
}

// One character from `low` to `high`.
bool EntryForm::OneOf(int row, char low, char high) const {
    const std::string& t = RowText(row);
    // Exactly one character, so "" or "10" fails.
    return t.size() == 1 && t[0] >= low && t[0] <= high;
}

// A header date: exactly 8 digits of a real calendar date, the year "2004"
// to "2050". The date is put back into its box as it is kept. An optional
// date may be left empty.
bool EntryForm::Date_Ready(int row, bool required) {
    const std::string t = Trim(RowText(row));
    if (t.empty()) {
        // An empty date is stored as "", so a box of spaces is cleared.
        Row_Set(row, "");
        return !required;
    }
    const bool eight = t.size() == 8;
    const std::string date = EntryField_Fit(t, 8);
    Row_Set(row, date);
    // A text that was not exactly 8 characters is put back fitted but refused; a string of 8
    // digits must then pass Date_Check.
    if (!eight || !AllDigits(date) || !Date_Check(date).valid) return false;
    const std::string year = date.substr(0, 4), month = date.substr(4, 2), day = date.substr(6, 2);
    // The strings have equal lengths and only digits, so text comparison orders them as numbers;
    // for example "20510101" fails on its year.
    return year >= "2004" && year <= "2050" && month >= "01" && month <= "12" && day >= "01" && day <= "31";
}

bool EntryForm::Order_Branch() {
    // Every check runs even after one fails, because the call comes before `&& ok`, so each date
    // box is put back fitted before the page is refused.
    bool ok = OneOf(1, '1', '9');
    ok = OneOf(2, '1', '3') && ok;
    ok = Date_Ready(3, true) && ok;
    ok = OneOf(4, '1', '2') && ok;
    ok = OneOf(5, '1', '2') && ok;
    ok = OneOf(6, '1', '2') && ok;
    if (!ok) return false;
    // Order_Save
    Sale::DocumentHeader h = sale_->Header();  // the purchase's two fields stay
    h.type = RowText(1);
    h.priority = RowText(2);
    h.deliveryDate = RowText(3);
    h.cancelBackOrders = RowText(4);
    h.supplyMethod = RowText(5);
    h.deliveryMethod = RowText(6);
    h.comment = RowText(7);
    sale_->TakeOrderHeader(h);
    Unload();
    // The order page is reported closed with true only after Unload.
    Order_PageClosed(*sale_, true);
    Mode_Display(*sale_);
    return true;
}

bool EntryForm::Purchase_Branch() {
    // Both dates are optional on a purchase, and rows 2, 6 and 9 are taken as typed.
    bool ok = Date_Ready(3, false);
    ok = Date_Ready(4, false) && ok;
    ok = OneOf(5, '1', '2') && ok;
    ok = OneOf(7, '1', '2') && ok;
    ok = OneOf(8, '1', '5') && ok;
    if (!ok) return false;
    // Purchase_Save
    Sale::DocumentHeader h;
    h.supplyMethod = RowText(1);
    h.vendorOrderNo = RowText(2);
    h.deliveryDate = RowText(3);
    h.cancelDate = RowText(4);
    h.cancelBackOrders = RowText(5);
    h.deliveryMethod = RowText(6);
    h.priority = RowText(7);
    h.type = RowText(8);
    h.comment = RowText(9);
    sale_->TakeHeader(h);
    Unload();
    Mode_Display(*sale_);
    Inventory().Vendor_ShowInformation(*sale_);
    return true;
}

// ---- leaving ---------------------------------------------------------------------------------

void EntryForm::Unload() {
    // Cleared first so that later keys and clicks on the hidden form are ignored.
    loaded_ = false;
    // The form is no longer open: the register may start a scheduled
    // session again.
    sale_->CloseEntryPage();
    view_.Entry_Hide();
    // The register back, ready for the cashier's next key.
    Screen().SetVisible(kRegisterForm, true);
    // The register gets the focus first and then its entry box, so the cashier types into the box.
    Screen().SetFocus(kRegisterForm);
    Screen().SetFocus(kEntryBox);
}

void EntryForm::Exit() {
    // Leaving a page with data takes two exits: the first turns the exit caption into a
    // confirmation and returns, and the second leaves; an empty page leaves at once.
    if (!s_.gEntryExitConfirm) {
        DataEntry_Check();
        if (s_.gEntryHasData) {
            s_.gEntryExitConfirm = true;
            buttonCaption_[kEntryExit] =
                std::string(EntryCaptions::kConfirm[Language()]) + (KeyHints() ? "\r\n{Esc}" : "");
            Update();
            return;
        }
    }
    const bool purchase = s_.gSearchKind == EntryPage::PurchaseOrder || s_.gSearchKind == EntryPage::Purchase;
    Unload();
    // The register's entry box is emptied after an exit, as it is not after a save.
    Screen().SetText(kEntryBox, "");
    // A purchase is not begun without its header: leaving the page ends it
    // and the register goes back to sales. Leaving the order page takes back
    // what the order key set.
    if (purchase) Inventory().Purchase_Cancel(*sale_);
    // The order page is reported closed with false, unlike a save.
    if (s_.gSearchKind == EntryPage::Order) Order_PageClosed(*sale_, false);
}

// ---- the program's form ------------------------------------------------------------------

namespace {
EntryView* gEntryView = nullptr;
// Opening again destroys the previous form and constructs a new one in place.
std::optional<EntryForm> gEntryForm;
}  // namespace

void EntryForm_SetView(EntryView* view) { gEntryView = view; }

bool EntryForm_Open(Sale& sale) {
    // Without a view set by EntryForm_SetView, nothing opens.
    if (gEntryView == nullptr) return false;
    gEntryForm.emplace(*gEntryView);
    gEntryForm->Load(sale);
    return true;
}

// Null before the first open; after Unload the form is still returned, with loaded_ false so its
// input handlers do nothing.
EntryForm* EntryForm_Current() { return gEntryForm ? &*gEntryForm : nullptr; }

}  // namespace tarvo
