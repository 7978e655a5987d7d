/*
 * Reads the register's settings file into the global Settings. Each line has its code in columns
 * 1-3 and its value from column 5. A table from code to reader function, indexed once into 1000
 * slots, decides which field a line fills and how its text is read. Setup_Read resets the
 * settings, applies the lines in file order, and on a bad line or a short file reports the code
 * and moves the file aside. A terminal IP address (code 136) can wait in a separate file until it
 * is appended to the settings file.
 */
#include "config/settings.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <utility>

#include "common/fields.h"
#include "common/line_reader.h"
#include "common/numbers.h"
#include "platform/files.h"

namespace tarvo {

Settings gSettings;

namespace {

// Positions are 1-based as the callers use them: Mid(line, 1, 3) is the code and Mid(line, 5) the
// value after it.
std::string Mid(const std::string& s, std::size_t start, std::size_t len = std::string::npos) {
    return std::string(tarvo::Mid(std::string_view(s), start, len));
}

std::string RTrim(const std::string& s) { return std::string(TrimRightView(s)); }

// Only spaces are skipped; a value of blanks alone gives "".
std::string LTrim(const std::string& s) {
    std::size_t b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b);
}

bool NumberToInt16(const std::string& text, std::int16_t& out) {
    // Num_Val reads the text leniently and Num_ToInteger rejects a result outside 16 bits; on
    // failure `out` is left as it was.
    auto v = Num_ToInteger(Num_Val(text), -32768, 32767);
    if (!v) return false;
    out = static_cast<std::int16_t>(*v);
    return true;
}

bool StrictInt16(const std::string& text, std::int16_t& out) {
    // Unlike NumberToInt16, the text must be a whole number as it stands.
    auto v = Num_ReadStrictInteger(text, -32768, 32767);
    if (!v) return false;
    out = static_cast<std::int16_t>(*v);
    return true;
}

bool StrictInt32(const std::string& text, std::int32_t& out) {
    auto v = Num_ReadStrictInteger(text, INT32_MIN, INT32_MAX);
    if (!v) return false;
    out = static_cast<std::int32_t>(*v);
    return true;
}

std::string TwoDigits(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

void ClosingTime(Settings& s, const std::string& value) {
    std::string t = LTrim(value);
    // Pads on the left to five characters, so "9:30" becomes "09:30" with the hour in columns 1-2
    // and the minute in 4-5.
    if (t.size() < 5) t.insert(0, 5 - t.size(), '0');
    s.gClosingTime = Mid(t, 1, 2) + Mid(t, 4, 2);
    // The next hour wraps at midnight: "09:30" gives "10:30" and "23:15" gives "00:15" as
    // gClosingTimeNext.
    int next = (static_cast<int>(Num_Val(Mid(t, 1, 2))) + 1) % 24;
    s.gClosingTimeNext = TwoDigits(next) + ":" + Mid(t, 4, 2);
}

bool DepartmentRecord(Settings& s, const std::string& line, std::string& detail) {
    // A line of 33 characters or fewer is passed over without error, leaving the key as it was.
    if (line.size() <= 33) return true;
    // The slot comes from the lenient value of columns 5-7, while Number keeps their text; slots
    // run from 0 to 400.
    auto idx = Num_ToInteger(Num_Val(Mid(line, 5, 3)), -32768, 32767);
    if (!idx || *idx < 0 || *idx > 400) {
        detail = "department key number out of range: \"" + Mid(line, 5, 3) + "\"";
        return false;
    }
    DepartmentKey& d = s.Departments[static_cast<std::size_t>(*idx)];
    d.Number = Mid(line, 5, 3);
    d.Caption1 = RTrim(Mid(line, 9, 10));
    d.Caption2 = RTrim(Mid(line, 20, 10));
    d.KeyKind = Mid(line, 31, 1);
    d.Target = RTrim(Mid(line, 33));
    return true;
}

bool PaymentRecord(Settings& s, const std::string& line, std::string& detail) {
    // Short lines are passed over as with departments, but here the index must be a strict whole
    // number from 0 to 24.
    if (line.size() <= 82) return true;
    auto idx = Num_ReadStrictInteger(Mid(line, 5, 3), -32768, 32767);
    if (!idx || *idx < 0 || *idx > 24) {
        detail = "payment type number is no number or out of range: \"" + Mid(line, 5, 3) + "\"";
        return false;
    }
    PaymentType& p = s.PaymentTypes[static_cast<std::size_t>(*idx)];
    // The amount is checked before any field is written, so a rejected line leaves the payment
    // type untouched.
    auto amount = Money::Parse(Mid(line, 31, 12));
    if (!amount) {
        detail = "payment type amount too large";
        return false;
    }
    p.Number = Mid(line, 5, 3);
    p.Name1 = RTrim(Mid(line, 9, 10));
    p.Name2 = RTrim(Mid(line, 20, 10));
    p.Amount = *amount;
    p.CardType = RTrim(Mid(line, 44, 10));
    p.AmountAsIs = Mid(line, 57, 1);
    p.PromptReference = Mid(line, 59, 1);
    p.ChangeMode = Mid(line, 61, 1);
    p.Rate = Num_Val(Mid(line, 63, 10));
    p.Code = RTrim(Mid(line, 73, 8));
    p.ChangeType = RTrim(Mid(line, 82, 8));
    p.Active = RTrim(Mid(line, 91, 1));
    return true;
}

// Index of a department-page colour code (410, 415, 420, 425, 411-414), or -1.
int PageColourIndex(int code) {
    // The slot follows the order of this list, not of the codes: 415 is slot 1 and 411 is slot 4.
    // Every code routed to PageColour is in the list.
    static const int codes[8] = {410, 415, 420, 425, 411, 412, 413, 414};
    for (int i = 0; i < 8; ++i)
        if (codes[i] == code) return i;
    return -1;
}

// ------------------------------------------------------------ the table

// One settings line as a reader of its value sees it.
struct SettingLine {
    int code;
    // The references point at Setup_ApplyLine's locals, so a SettingLine lives only for one reader
    // call.
    const std::string& line;   // the whole line
    const std::string& value;  // from column 5
    std::string& detail;       // why the line is an error of the file

    // Returns false so a reader can end with `read(...) || l.Bad(...)`, which fills the detail
    // only when the read fails.
    bool Bad(const char* what) const {
        detail = std::string(what) + ": \"" + value + "\"";
        return false;
    }
};

// Takes one line's value into its field; false when the line is an error.
using SettingParser = bool (*)(Settings&, const SettingLine&);

// The type of a field of Settings, so that a text is never stored in a flag
// (a bool converts to a character without a word from the compiler).
template <auto Field>
using FieldType = std::remove_reference_t<decltype(std::declval<Settings&>().*Field)>;

// The value as it stands.
template <auto Field>
bool Text(Settings& s, const SettingLine& l) {
    // Stops the build when a row points a text reader at a field of another type, such as a flag.
    static_assert(std::is_same_v<FieldType<Field>, std::string>);
    s.*Field = l.value;
    return true;
}

// The value without its outer blanks.
template <auto Field>
bool Trimmed(Settings& s, const SettingLine& l) {
    static_assert(std::is_same_v<FieldType<Field>, std::string>);
    s.*Field = Trim(l.value);
    return true;
}

// Element `I` of an array of texts.
template <auto Field, std::size_t I>
bool TextAt(Settings& s, const SettingLine& l) {
    (s.*Field)[I] = l.value;
    return true;
}

// On when the value is exactly "1".
template <auto Field>
bool Flag(Settings& s, const SettingLine& l) {
    static_assert(std::is_same_v<FieldType<Field>, bool>);
    // "1 " or " 1" turns it off; TrimmedFlag is the reader that allows blanks.
    s.*Field = l.value == "1";
    return true;
}

// On unless the value is exactly "0".
template <auto Field>
bool UnlessZero(Settings& s, const SettingLine& l) {
    static_assert(std::is_same_v<FieldType<Field>, bool>);
    // Anything but exactly "0", even an empty value, turns it on.
    s.*Field = l.value != "0";
    return true;
}

// On when the value without its outer blanks is "1".
template <auto Field>
bool TrimmedFlag(Settings& s, const SettingLine& l) {
    static_assert(std::is_same_v<FieldType<Field>, bool>);
    s.*Field = Trim(l.value) == "1";
    return true;
}

// Off when the value is exactly "1" (a setting that says what not to do).
template <auto Field>
bool NotFlag(Settings& s, const SettingLine& l) {
    static_assert(std::is_same_v<FieldType<Field>, bool>);
    // Off only for exactly "1"; code 166 is read this way into gNoOrderPrint.
    s.*Field = l.value != "1";
    return true;
}

// On when the first column of the value is "1", whatever follows.
template <auto Field>
bool FirstColumnFlag(Settings& s, const SettingLine& l) {
    static_assert(std::is_same_v<FieldType<Field>, bool>);
    // Reads column 5 of the raw line, so "1" followed by anything turns it on.
    s.*Field = Mid(l.line, 5, 1) == "1";
    return true;
}

// A lenient number that must fit 16 bits.
template <auto Field>
bool Number16(Settings& s, const SettingLine& l) {
    // A value outside 16 bits is an error of the file and leaves the field as it was.
    return NumberToInt16(l.value, s.*Field) || l.Bad("number too large");
}

// The home mode: a lenient number that must fit 16 bits, kept as the mode of
// that number whether or not the mode has a name.
bool HomeMode(Settings& s, const SettingLine& l) {
    std::int16_t number = 0;
    if (!NumberToInt16(l.value, number)) return l.Bad("number too large");
    // No check against the named modes, so an unnamed number such as 42 stays 42.
    s.gHomeMode = static_cast<RegisterMode>(number);
    return true;
}

// A whole number, nothing else.
template <auto Field>
bool Whole16(Settings& s, const SettingLine& l) {
    return StrictInt16(l.value, s.*Field) || l.Bad("not a whole number");
}

template <auto Field>
bool Whole32(Settings& s, const SettingLine& l) {
    // Used for a colour held as a 32-bit number (code 470).
    return StrictInt32(l.value, s.*Field) || l.Bad("not a whole number");
}

template <std::size_t I>
bool TaxRate(Settings& s, const SettingLine& l) {
    // Num_Val is lenient, so a value that reads as no number is not an error here.
    s.gTaxDefaultRate[I] = Num_Val(l.value);
    return true;
}

// Codes 160 and 161 each switch one way of showing the cost on; "0" leaves it.
template <std::int16_t Display>
bool CostDisplay(Settings& s, const SettingLine& l) {
    // Lines apply in file order, so when both codes say "1" the later line wins; neither code ever
    // resets the field.
    if (l.value == "1") s.gCostDisplay = Display;
    return true;
}

// "1" with blanks around it is a dial-up to the terminal information mail
// only: the schedule and the sessions compare the value as it stands.
bool ConnectionModeOf(Settings& s, const SettingLine& l) {
    // The exact texts are tried before the trimmed one, so "1" is dial-up while " 1" or "1 " is
    // OnlineNoTerminalMail. Anything else, empty included, is Online.
    if (l.value == "1")
        s.gConnectionMode = ConnectionMode::DialUp;
    else if (l.value == "2")
        s.gConnectionMode = ConnectionMode::Interval;
    else if (Trim(l.value) == "1")
        s.gConnectionMode = ConnectionMode::OnlineNoTerminalMail;
    else
        s.gConnectionMode = ConnectionMode::Online;
    return true;
}

bool CardBackendOf(Settings& s, const SettingLine& l) {
    // An empty or unlisted value gives Unknown rather than an error.
    if (l.value == "1")
        s.gCardBackend = CardBackend::ExchangeFiles;
    else if (l.value == "2")
        s.gCardBackend = CardBackend::Terminal;
    else if (l.value == "3")
        s.gCardBackend = CardBackend::Gateway;
    else
        s.gCardBackend = CardBackend::Unknown;
    return true;
}

bool CardCopiesOf(Settings& s, const SettingLine& l) {
    // Only an exact "2" gives two copies.
    s.gCardCopies = l.value == "2" ? CardCopies::Two : CardCopies::One;
    return true;
}

bool ProductKeyModeOf(Settings& s, const SettingLine& l) {
    s.gProductKeyMode = ProductKeyMode_Read(l.value);
    return true;
}

// Any value not in the list prints on LPT1; the text is kept as it stands
// for the printer test, which names it.
bool PrinterTypeOf(Settings& s, const SettingLine& l) {
    static const struct {
        const char* text;
        PrinterType type;
    } kTypes[] = {
        {"0", PrinterType::Off},  {"2", PrinterType::Lpt2},    {"3", PrinterType::Com1},    {"4", PrinterType::Com2},
        {"5", PrinterType::Lpt3}, {"6", PrinterType::Spooler}, {"7", PrinterType::Com3},    {"8", PrinterType::Com4},
        {"9", PrinterType::Com5}, {"10", PrinterType::Com6},   {"20", PrinterType::Screen},
    };
    // Lpt1 is set first and the loop overwrites it on an exact match, so "1" and every unlisted
    // value stay Lpt1.
    s.gPrinterType = PrinterType::Lpt1;
    for (const auto& t : kTypes)
        if (l.value == t.text) s.gPrinterType = t.type;
    s.gPrinterTypeText = l.value;
    return true;
}

// The first two columns; a page below 1 is the first page.
bool DefaultKeyPage(Settings& s, const SettingLine& l) {
    // A failed read is ignored and keeps the previous page. The clamp then turns 0 or a negative
    // page into 1, e.g. "00" gives 1.
    NumberToInt16(Mid(l.line, 5, 2), s.gDefaultKeyPage);
    if (s.gDefaultKeyPage < 1) s.gDefaultKeyPage = 1;
    return true;
}

// The first column only.
bool ScalePort(Settings& s, const SettingLine& l) {
    // A failed read keeps the previous port.
    NumberToInt16(Mid(l.line, 5, 1), s.gScalePort);
    return true;
}

bool PageColour(Settings& s, const SettingLine& l) {
    s.gPageColour[static_cast<std::size_t>(PageColourIndex(l.code))] = l.value;
    return true;
}

bool ScreenText(Settings& s, const SettingLine& l) {
    s.gScreenText[l.code] = l.value;
    return true;
}

bool Closing(Settings& s, const SettingLine& l) {
    ClosingTime(s, l.value);
    return true;
}

bool Department(Settings& s, const SettingLine& l) { return DepartmentRecord(s, l.line, l.detail); }
bool Payment(Settings& s, const SettingLine& l) { return PaymentRecord(s, l.line, l.detail); }

bool PrinterCode(Settings& s, const SettingLine& l) {
    // Codes 835 to 876 map to slots 0 to 41: code 840 fills slot 5.
    s.gPrinterCodeValues[static_cast<std::size_t>(l.code - 835)] = Trim(l.value);
    return true;
}

// One code and its reader. A code listed twice keeps its later row, because the index is filled in
// table order.
struct SettingRow {
    int code;
    SettingParser parse;
};

// Every code the register reads, with its field and how its value is taken.
// Codes not listed are ignored.
constexpr SettingRow kSettingRows[] = {
    {100, Text<&Settings::gRegisterId>},
    {101, Text<&Settings::gSiteId>},
    {105, ConnectionModeOf},
    {115, TextAt<&Settings::gAutoSendTime, 0>},
    {116, TextAt<&Settings::gAutoSendTime, 1>},
    {117, TextAt<&Settings::gAutoSendTime, 2>},
    {118, TextAt<&Settings::gAutoSendTime, 3>},
    {119, TextAt<&Settings::gAutoSendTime, 4>},
    {120, TextAt<&Settings::gAutoSendTime, 5>},
    {125, Text<&Settings::gCommInterval>},
    {130, Text<&Settings::gCommWindowStart>},
    {135, Text<&Settings::gCommWindowEnd>},
    {136, Text<&Settings::gTerminalIP>},
    {140, CardBackendOf},
    {141, Text<&Settings::gCardTimeout>},
    {142, Flag<&Settings::gCardEnabled>},
    {143, CardCopiesOf},
    {144, Flag<&Settings::gCardSimulate>},
    {145, Flag<&Settings::gCardAvs>},
    {146, Text<&Settings::gGatewayUrl>},
    {148, Text<&Settings::gGatewayLogin>},
    {149, Text<&Settings::gGatewayKey>},
    {150, Text<&Settings::gOrderMinPaidPercent>},
    {155, Text<&Settings::gOrderFieldDefaultA>},
    {156, Text<&Settings::gOrderFieldDefaultB>},
    {160, CostDisplay<1>},
    {161, CostDisplay<2>},
    {162, Flag<&Settings::gAskPurchaseCost>},
    {163, Flag<&Settings::gAskPurchasePrice>},
    {164, Flag<&Settings::gAskPurchaseComment>},
    {165, Flag<&Settings::gVendorTaxExempt>},
    {166, NotFlag<&Settings::gNoOrderPrint>},
    {167, Flag<&Settings::gZeroOpening>},
    {168, Flag<&Settings::gDrawerAtOpening>},
    {169, Flag<&Settings::gNoItemsOnPaymentPage>},
    {170, Flag<&Settings::gCashRefundNeedsManager>},
    {171, Flag<&Settings::gNoReceiptForCash>},
    {172, Flag<&Settings::gGiftReceiptAlways>},
    {173, Flag<&Settings::gClientDiscountAllLines>},
    {200, Number16<&Settings::gLanguage>},
    {220, Text<&Settings::gTerminalDescription>},
    {250, ProductKeyModeOf},
    {255, Trimmed<&Settings::gDefaultClient>},
    {256, TrimmedFlag<&Settings::gClientEntryOption>},
    {260, Flag<&Settings::gPayBalanceOnTotal>},
    {265, Flag<&Settings::gLogoutAfterSale>},
    {270, Flag<&Settings::gReportOption>},
    {275, Flag<&Settings::gOpenBalanceAllowed>},
    {276, Flag<&Settings::gRefundTenderRule>},
    {280, Whole16<&Settings::gVoidLastReenters>},
    {285, Whole16<&Settings::gKeyboardHints>},
    {300, TextAt<&Settings::gTaxName, 0>},
    {310, TextAt<&Settings::gTaxName, 1>},
    {320, TextAt<&Settings::gTaxName, 2>},
    {305, TaxRate<0>},
    {315, TaxRate<1>},
    {325, TaxRate<2>},
    {330, Flag<&Settings::gTax2IncludesTax1>},
    {335, Flag<&Settings::gTax3IncludesTax1>},
    {340, Flag<&Settings::gTax3IncludesTax2>},
    {350, TextAt<&Settings::gCaseLabel, 0>},
    {355, TextAt<&Settings::gCaseLabel, 1>},
    {360, TextAt<&Settings::gCaseLabel, 2>},
    {365, TextAt<&Settings::gCaseLabel, 3>},
    {370, Text<&Settings::gSystemPageText>},
    {400, Text<&Settings::gColour400>},
    {405, Text<&Settings::gPaymentKeyColour>},
    {410, PageColour},
    {411, PageColour},
    {412, PageColour},
    {413, PageColour},
    {414, PageColour},
    {415, PageColour},
    {420, PageColour},
    {425, PageColour},
    {430, Text<&Settings::gColour430>},
    {440, Text<&Settings::gMenuKeyColour>},
    {445, Text<&Settings::gColour445>},
    {450, Text<&Settings::gColour450>},
    {455, Text<&Settings::gColour455>},
    {460, Text<&Settings::gEntryForeColour>},
    {465, Text<&Settings::gSelectedRowColour>},
    {470, Whole32<&Settings::gGreetingForeColour>},
    {476, Whole16<&Settings::gDisplayPort>},
    {477, Text<&Settings::gDisplayLine1>},
    {478, Text<&Settings::gDisplayLine2>},
    {479, Whole16<&Settings::gDisplayCommandSet>},
    {480, DefaultKeyPage},
    {481, ScalePort},
    {483, Text<&Settings::gWeightUnit>},
    {485, HomeMode},
    {500, UnlessZero<&Settings::gSystemOption500>},
    {505, UnlessZero<&Settings::gTaxExemptCheck>},
    {510, UnlessZero<&Settings::gSystemOption510>},
    {515, UnlessZero<&Settings::gSystemOption515>},
    {525, UnlessZero<&Settings::gSystemOption525>},
    {530, Text<&Settings::gPrintOption530>},
    {535, Text<&Settings::gPrintOption535>},
    {540, Text<&Settings::gPrintOption540>},
    {545, Text<&Settings::gSystemPageCode>},
    {600, ScreenText},
    {601, ScreenText},
    {602, ScreenText},
    {603, ScreenText},
    {604, ScreenText},
    {605, ScreenText},
    {606, ScreenText},
    {607, ScreenText},
    {608, ScreenText},
    {609, ScreenText},
    {610, ScreenText},
    {615, ScreenText},
    {620, ScreenText},
    {625, ScreenText},
    {630, ScreenText},
    {635, ScreenText},
    {640, Flag<&Settings::gExtrasPageOn>},
    {641, Flag<&Settings::gExtrasNeedsManager>},
    {642, Flag<&Settings::gKeyOption642>},
    {643, Flag<&Settings::gKeyOption643>},
    {644, Text<&Settings::gOnlineParameter644>},
    {645, Flag<&Settings::gKeyOption645>},
    {646, Flag<&Settings::gCountBeforeCashierReport>},
    {650, Department},
    {651, Department},
    {700, Payment},
    {805, TextAt<&Settings::gHeaderLine, 0>},
    {806, TextAt<&Settings::gHeaderLine, 1>},
    {807, TextAt<&Settings::gHeaderLine, 2>},
    {808, TextAt<&Settings::gHeaderLine, 3>},
    {809, TextAt<&Settings::gHeaderLine, 4>},
    {810, Flag<&Settings::gPrintCashier>},
    {811, Flag<&Settings::gPrintOption811>},
    {815, Flag<&Settings::gPrintSalesman>},
    {820, Flag<&Settings::gPrintClient>},
    {825, Flag<&Settings::gPrintFooter>},
    {830, TextAt<&Settings::gFooterLine, 0>},
    {831, TextAt<&Settings::gFooterLine, 1>},
    {832, TextAt<&Settings::gFooterLine, 2>},
    {833, TextAt<&Settings::gFooterLine, 3>},
    {834, TextAt<&Settings::gFooterLine, 4>},
    {880, PrinterTypeOf},
    {885, FirstColumnFlag<&Settings::gSortProducts>},
    {890, FirstColumnFlag<&Settings::gSortClients>},
    {895, FirstColumnFlag<&Settings::gAutoClockOut>},
    {900, Closing},
    {905, Whole16<&Settings::gWidePaper>},
    {990, Trimmed<&Settings::gSpecialOperations>},
};

// The printer codes are not in the table; SettingIndex gives each of them the PrinterCode reader
// after the table's rows.
constexpr int kFirstPrinterCode = 835, kLastPrinterCode = 876;

// The table by code, built once: a settings file has hundreds of lines.
class SettingIndex {
public:
    SettingIndex() {
        // An unlisted code keeps its null slot, which Find reports as nothing to read.
        for (const SettingRow& row : kSettingRows) byCode_[static_cast<std::size_t>(row.code)] = row.parse;
        for (int c = kFirstPrinterCode; c <= kLastPrinterCode; ++c) byCode_[static_cast<std::size_t>(c)] = PrinterCode;
    }
    SettingParser Find(int code) const {
        // Negative codes and codes of 1000 and above have no slot and are ignored like unlisted
        // ones.
        if (code < 0 || static_cast<std::size_t>(code) >= byCode_.size()) return nullptr;
        return byCode_[static_cast<std::size_t>(code)];
    }

private:
    std::array<SettingParser, 1000> byCode_{};
};

}  // namespace

ProductKeyMode ProductKeyMode_Read(std::string_view value) {
    // Gives callers three readings of one value: its exact text "0" or "1", its lenient number, or
    // its strict whole number.
    auto byValue = [](double v) {
        return v == 0 ? ProductKey::Number : v == 1 ? ProductKey::BarCode : ProductKey::Other;
    };
    ProductKeyMode m;
    m.asText = value == "0" ? ProductKey::Number : value == "1" ? ProductKey::BarCode : ProductKey::Other;
    m.asNumber = byValue(Num_Val(value));
    const std::optional<double> strict = Num_ReadStrict(value);
    // Text that is not a strict whole number within 16 bits leaves asWholeNumber empty. "2" gives
    // BarCode there, but Other as text and as lenient number.
    const std::optional<std::int64_t> whole = strict ? Num_ToInteger(*strict, -32768, 32767) : std::nullopt;
    if (whole)
        m.asWholeNumber = *whole == 0 ? ProductKey::Number : ProductKey::BarCode;
    else
        m.asWholeNumber = std::nullopt;
    return m;
}

void Setup_Initialize(Settings& s) {
    // Starts from default values, so no line of an earlier file survives a re-read.
    s = Settings();
    // Payment types 1 to 23 start active; slots 0 and 24 keep their default Active text until a
    // line sets them.
    for (int i = 1; i <= 23; ++i) s.PaymentTypes[static_cast<std::size_t>(i)].Active = "1";
}

bool Setup_ApplyLine(Settings& s, const std::string& line, std::string& detail) {
    // A code that reads as no number, or falls outside 16 bits, becomes 0, which has no reader, so
    // the line is skipped.
    auto code = Num_ToInteger(Num_Val(Mid(line, 1, 3)), -32768, 32767);
    // Stored before the value is read, so Setup_Read can report the code of the line that failed.
    s.gSettingCode = static_cast<std::int16_t>(code.value_or(0));
    // Built on the first call and kept for the life of the program.
    static const SettingIndex index;
    const SettingParser parse = index.Find(s.gSettingCode);
    if (!parse) return true;
    // Kept as a named local because SettingLine holds a reference to it.
    const std::string v = Mid(line, 5);
    return parse(s, SettingLine{s.gSettingCode, line, v, detail});
}

SetupReadResult Setup_Read(const std::string& path, Settings& s) {
    SetupReadResult r;
    // Cleared before the file is opened, so even a failed open leaves no system page code from an
    // earlier read. The other fields keep their values until Setup_Initialize.
    s.gSystemPageCode.clear();
    s.gSettingCode = 0;
    auto fail = [&](bool moveAside) {
        r.ok = false;
        r.code = s.gSettingCode;
        r.message = "An error is detected in setup file in line " + std::to_string(r.code) +
                    ". Ask for a new download from head office.";
        if (moveAside) {
            // Renaming to ".bad" keeps a broken file from being read again; a failed rename is
            // only noted in the detail.
            std::string bad = path + ".bad";
            if (std::rename(path.c_str(), bad.c_str()) != 0)
                r.detail += std::string("; cannot move it aside: ") + std::strerror(errno);
            else
                r.detail += "; moved aside to " + bad;
        }
        return r;
    };
    LineReader in;
    if (!in.Open(path, true)) {
        r.detail = std::string("settings file cannot be opened: ") + std::strerror(in.Error());
        // A file that cannot be opened is not moved aside.
        return fail(false);
    }
    Setup_Initialize(s);
    std::string line;
    int count = 0;
    while (in.Next(line)) {
        ++count;
        std::string why;
        if (!Setup_ApplyLine(s, line, why)) {
            r.detail =
                "settings line " + std::to_string(count) + ", code " + std::to_string(s.gSettingCode) + ": " + why;
            return fail(true);
        }
    }
    // A read error ends the loop like the end of the file, so it is checked after the loop, and
    // the file stays in place.
    if (in.Error() != 0) {
        r.detail = std::string("settings file cannot be read: ") + std::strerror(in.Error());
        return fail(false);
    }
    // Fewer than 10 lines fails the read and moves the file aside. The lines already applied stay
    // in `s`, and the code reported is that of the last line.
    if (count < 10) {
        r.detail = "settings file has only " + std::to_string(count) + " lines";
        return fail(true);
    }
    r.ok = true;
    return r;
}

std::string TerminalIP_WaitingPath(const std::string& settingsPath) {
    // Only a dot after the last slash marks an extension: "/x/SET.TXT" gives "/x/SET.TIP", and
    // "/x.d/SET" gives "/x.d/SET.TIP".
    const std::size_t dot = settingsPath.rfind('.');
    const std::size_t slash = settingsPath.rfind('/');
    const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (extension ? settingsPath.substr(0, dot) : settingsPath) + ".TIP";
}

bool TerminalIP_Wait(const std::string& settingsPath, const std::string& address, std::string* error) {
    // The waiting file holds the one line the settings file will get, written whole or not at all,
    // readable by its owner only.
    return WriteFileAtomic(TerminalIP_WaitingPath(settingsPath), "136 " + address + "\r\n", 0600, error);
}

TerminalIPMerge TerminalIP_MergeWaiting(const std::string& settingsPath) {
    TerminalIPMerge m;
    const std::string waiting = TerminalIP_WaitingPath(settingsPath);
    std::string bytes;
    // A temporary left by a write that was cut holds nothing said saved.
    if (!ReadWholeFile(waiting, bytes)) {
        // Nothing waiting, or only a leftover: the settings file is not touched and waited stays
        // false.
        RemoveWithTemporary(waiting);
        return m;
    }
    std::string line = bytes.substr(0, bytes.find_first_of("\r\n"));
    // A first line that is not "136 " followed by an address is dropped as unusable.
    if (line.rfind("136 ", 0) != 0 || line.size() <= 4) {
        RemoveWithTemporary(waiting);
        return m;
    }
    m.waited = true;
    m.address = line.substr(4);
    std::string settings;
    ReadWholeFile(settingsPath, settings);
    while (!settings.empty() && (settings.back() == '\n' || settings.back() == '\r')) settings.pop_back();
    const std::size_t lastStart = settings.find_last_of("\r\n");
    const std::string last = lastStart == std::string::npos ? settings : settings.substr(lastStart + 1);
    // If the settings file already ends with this line, an earlier merge appended it but stopped
    // before removing the waiting file, so it is not appended again.
    if (last != line && !TerminalIP_Save(settingsPath, m.address)) {
        m.ok = false;
        // The waiting file is kept so the next merge tries again.
        return m;
    }
    RemoveWithTemporary(waiting);
    // Syncs the folder so the removal itself survives a power loss.
    SyncFolderOf(waiting);
    return m;
}

bool TerminalIP_Save(const std::string& path, const std::string& address) {
    // Never through a link: the settings file is the program's own.
    int fd = OpenOrCreatePrivate(path, O_RDWR | O_APPEND);
    if (fd < 0) return false;
    std::string out;
    // The size is used only to read the last byte; O_APPEND still puts the write at the end.
    off_t size = ::lseek(fd, 0, SEEK_END);
    if (size > 0) {
        char last = 0;
        // If the file does not end with a line break, one is written first so the new setting
        // starts its own line.
        if (::pread(fd, &last, 1, size - 1) == 1 && last != '\n' && last != '\r') out = "\r\n";
    }
    out += "136 " + address + "\r\n";
    bool ok = ::write(fd, out.data(), out.size()) == static_cast<ssize_t>(out.size());
    // fsync runs even after a short write, and either failure makes the result false.
    ok = (::fsync(fd) == 0) && ok;
    ::close(fd);
    return ok;
}

}  // namespace tarvo
