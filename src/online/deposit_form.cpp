/*
 * DepositForm drives the deposit screen in its four modes (new deposit, new line, print, modify
 * line) against the back office. Event handlers change the form's state and ask view_ to redraw.
 * Every request goes through Run: it sets busy_, sends on setup_.runner with the sender from
 * setup_, and afterwards logs failures, runs a completion and replays events queued in
 * typedAhead_. Leaving the number box starts Number_Check, and leaving the record box in modify
 * mode starts Record_Lookup. Save_Click validates with Check, builds a DepositEntry with Entry and
 * routes the answer to Saved or Failed. Close hides the form and shows the register form again.
 */
#include "online/deposit_form.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "config/settings.h"
#include "data/data_state.h"
#include "data/log.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "platform/background_runner.h"
#include "platform/clock.h"
#include "screen/controls.h"

namespace tarvo {

namespace {

constexpr const char* kWait = "Please wait.";
constexpr const char* kEmptyReply = "ERROR: Received empty message in response.";
constexpr const char* kNotIncluded = "Successful not included.";
constexpr const char* kContinue = "Press Enter to Continue";
constexpr const char* kNewNumberTitle = "New number";
constexpr const char* kNewNumberText = "Mark Down The New Number, Then Press Enter To Continue ...";
constexpr const char* kTooManyLines = "A deposit holds at most 100 lines.";
constexpr const char* kNotSetUp = "The site or cashier number cannot be sent: check the register's setup.";
// The whole-unit ceiling of an amount; exactly this many units is allowed only with no cents.
constexpr int kAmountLimitUnits = 1000000;
constexpr int kFieldMax = 40;  // what a text box keeps

// Only spaces are trimmed; text of spaces alone gives "".
std::string Trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// False when the range runs past the text's end. An empty range inside the text counts as digits.
bool Digits(const std::string& s, std::size_t from, std::size_t n) {
    if (s.size() < from + n) return false;
    return std::all_of(s.begin() + static_cast<long>(from), s.begin() + static_cast<long>(from + n),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// month must be 1 to 12; Check refuses other months before calling this.
int DaysIn(int month, int year) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2) {
        // An unknown year (checked after the day) allows the 29th.
        const bool leap = year <= 0 || (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0));
        // Example: 1900 gives 28, 2000 gives 29 and 2024 gives 29.
        return leap ? 29 : 28;
    }
    return kDays[month - 1];
}

// An amount as the form accepts it: digits with at most one point and two
// decimals, above 0 and at most a million.
bool AmountValid(const std::string& text) {
    // Traced cases: "12.5" gives 12 units and 50 cents and is valid. ".5" is valid. "5." is
    // refused (a point with no decimals). "1.2.3" is refused because "2.3" is not digits. "0.00"
    // is refused, "1000000.00" is valid and "1000000.01" is not.
    const std::string t = Trimmed(text);
    const auto point = t.find('.');
    const std::string whole = t.substr(0, point);
    const std::string frac = point == std::string::npos ? "" : t.substr(point + 1);
    if (whole.empty() && frac.empty()) return false;
    if (!whole.empty() && !Digits(whole, 0, whole.size())) return false;
    if (point != std::string::npos && (frac.empty() || frac.size() > 2 || !Digits(frac, 0, frac.size()))) return false;
    // Leading zeros are dropped; all zeros make w empty because npos is capped at the size.
    // Limiting w to 7 digits keeps stol from overflowing.
    const std::string w = whole.substr(std::min(whole.find_first_not_of('0'), whole.size()));
    if (w.size() > 7) return false;
    const long units = w.empty() ? 0 : std::stol(w);
    const long cents = frac.empty() ? 0 : std::stol(frac) * (frac.size() == 1 ? 10 : 1);
    if (units == 0 && cents == 0) return false;
    return units < kAmountLimitUnits || (units == kAmountLimitUnits && cents == 0);
}

// A master's date as the form shows it: "mm-dd-yyyy" from that form or from
// "yyyy-mm-dd..." (the database's own); anything else as it came.
std::string DateShown(const std::string& d) {
    // Example: "2024-03-05 00:00:00" gives "03-05-2024". Other text is cut to its first 10
    // characters, so "03-05-2024" comes back unchanged.
    if (d.size() >= 10 && Digits(d, 0, 4) && d[4] == '-' && Digits(d, 5, 2) && d[7] == '-' && Digits(d, 8, 2))
        return d.substr(5, 2) + "-" + d.substr(8, 2) + "-" + d.substr(0, 4);
    return d.substr(0, 10);
}

}  // namespace

DepositCaptions Deposit_ModeCaptions(DepositMode mode, int language) {
    static constexpr DepositCaptions kEnglish[] = {{"Add a New Deposit", "Save"},
                                                   {"Add a New Line", "Save"},
                                                   {"Print a Deposit", "Print"},
                                                   {"Modify a Line", "Modify"}};
    static constexpr DepositCaptions kFrench[] = {{"Ajouter un Depot", "Enregistrer"},
                                                  {"Ajouter une Ligne", "Enregistrer"},
                                                  {"Imprimer un Depot", "Imprimer"},
                                                  {"Modifier une Ligne", "Modifier"}};
    // Modes 1 to 4 pick the array entries in order; any other value gets a generic caption.
    // Language 2 is French, every other value English.
    const int n = static_cast<int>(mode);
    if (n < 1 || n > 4) return {"Deposit Entry", "Save"};
    return language == 2 ? kFrench[n - 1] : kEnglish[n - 1];
}

const char* Deposit_Text(DepositText text, int language) {
    static constexpr const char* kEnglish[kDepositTextCount] = {
        "Deposit Number:",   "Deposit Date:",        "MM-DD-YYYY",     "Amount of Deposit:", "Revenue Code:",
        "Is A Cash Deposit", "Print Record Numbers", "Record Number:", "Line Number:",       "Cancel"};
    static constexpr const char* kFrench[kDepositTextCount] = {
        "Numero du Depot:", "Date du Depot:",   "MM-JJ-AAAA",           "Montant du Depot:",
        "Code de Revenu:",  "Depot en Especes", "Imprimer les Numeros", "Numero d'Enregistrement:",
        "Numero de Ligne:", "Annuler"};
    // A text outside the table gives "", not a crash.
    if (text < 0 || text >= kDepositTextCount) return "";
    return language == 2 ? kFrench[text] : kEnglish[text];
}

// When the setup brings no sender, each request gets the back office sender with the form's
// timeout.
DepositForm::DepositForm(DepositView& view, DepositFormSetup setup) : view_(view), setup_(std::move(setup)) {
    // The program's end ends a request's wait (the stop the runner hands).
    if (!setup_.sender)
        setup_.sender = [](std::stop_token stop) {
            return Deposit_BackOfficeSender(kDepositRequestTimeoutMs, std::move(stop));
        };
}

int DepositForm::Language() const { return TextLanguage(gSettings); }
std::string DepositForm::Title() const { return Deposit_ModeCaptions(mode_, Language()).title; }
std::string DepositForm::SaveCaption() const { return Deposit_ModeCaptions(mode_, Language()).save; }

// The code is the first five characters of the chosen category name, trimmed. No choice gives "",
// which Check refuses.
std::string DepositForm::RevenueCode() const {
    if (revenueIndex_ < 0 || revenueIndex_ >= static_cast<int>(revenue_.size())) return "";
    return Trimmed(revenue_[static_cast<std::size_t>(revenueIndex_)].substr(0, 5));
}

void DepositForm::Load(DepositMode mode) {
    // Ignored while a request runs. An unknown mode is logged and closes a form already open.
    if (busy_) return;
    if (static_cast<int>(mode) < 1 || static_cast<int>(mode) > 4) {
        ProgramLog().Write(1, "Deposit form: no mode " + std::to_string(static_cast<int>(mode)));
        if (loaded_) Close();
        return;
    }
    mode_ = mode;
    const bool wasLoaded = loaded_;
    loaded_ = true;
    Start_All();
    // The view is shown only on the first load; loading another mode into an open form just
    // redraws it.
    if (!wasLoaded) view_.Deposit_Show(*this);
    if (Reg().screen) Screen().SetVisible(kRegisterForm, false);
    Update();
}

// Every category of the register, in its order (entries 1..count).
void DepositForm::Populate_All() {
    // With no categories the list is left as it was, not emptied.
    if (gData.gCategoryCount <= 0) return;
    revenue_.clear();
    // The count is capped at the table's size minus one because entry 0 is not used.
    const int count = std::min<int>(gData.gCategoryCount, static_cast<int>(gData.CategoryTable.size()) - 1);
    for (int i = 1; i <= count; ++i) revenue_.push_back(gData.CategoryTable[static_cast<std::size_t>(i)].CategoryName);
}

void DepositForm::Start_All() {
    Populate_All();
    text_.fill("");
    cash_ = false;
    print_ = false;
    revenueIndex_ = -1;
    message_.clear();
    // Forgetting the numbers already looked up makes the next leave of those boxes query again.
    checkedNumber_.clear();
    checkedRecord_.clear();
    Layout();
    // Modify mode starts at the record box because its lookup fills the rest.
    focus_ = mode_ == DepositMode::ModifyLine ? kDepositRecord : kDepositNumber;
}

void DepositForm::Layout() {
    const bool m1 = mode_ == DepositMode::NewDeposit, m2 = mode_ == DepositMode::NewLine,
               m3 = mode_ == DepositMode::PrintDeposit, m4 = mode_ == DepositMode::ModifyLine;
    auto set = [this](DepositField f, bool visible, bool enabled) {
        visible_[static_cast<std::size_t>(f)] = visible;
        // A hidden field is never enabled.
        enabled_[static_cast<std::size_t>(f)] = visible && enabled;
    };
    set(kDepositRecord, m4, m4);
    set(kDepositNumber, true, true);
    set(kDepositDate, !m3, m1 || m4);
    set(kDepositAmount, !m3, !m3);
    set(kDepositRevenue, !m3, !m3);
    set(kDepositCash, !m3, !m3);
    set(kDepositPrint, m3, m3);
    set(kDepositLine, !m3, false);  // shows the line saved
    set(kDepositSave, true, true);
    set(kDepositCancel, true, true);
    (void)m2;
}

void DepositForm::Update() {
    // Nothing is drawn while the form is closed.
    if (loaded_) view_.Deposit_Update(*this);
}

void DepositForm::Close() {
    loaded_ = false;
    // Events queued while a request ran are dropped with the form.
    typedAhead_.clear();
    view_.Deposit_Hide();
    if (Reg().screen) {
        Screen().SetText(kEntryBox, "");
        Screen().SetVisible(kRegisterForm, true);
    }
}

void DepositForm::Say(const std::string& message) { message_ = message; }

void DepositForm::Box(const std::string& title, const std::string& text) {
    // The form is redrawn first so the box appears over its current state.
    Update();
    view_.Deposit_Box(title, text);
}

bool DepositForm::KeptForLater(std::function<void()> event) {
    if (!busy_) return false;
    // The event is stored as a closure holding copies of its arguments and replayed by Run's end.
    // The true result tells the caller to stop.
    typedAhead_.push_back(std::move(event));
    return true;
}
void DepositForm::SayMsg(tarvo::Message number) { message_ = Msg(number); }

void DepositForm::Text_Changed(DepositField field, const std::string& text) {
    // Events arriving while busy are queued before the field filter, so they are filtered only
    // when replayed.
    if (!loaded_ || field < 0 || field >= kDepositFieldCount) return;
    if (KeptForLater([this, field, text] { Text_Changed(field, text); })) return;
    if (field != kDepositNumber && field != kDepositDate && field != kDepositAmount && field != kDepositRecord) return;
    if (!Enabled(field)) return;
    // Only the four text boxes take text, only while enabled, and at most 40 characters are kept.
    text_[static_cast<std::size_t>(field)] = text.substr(0, kFieldMax);
}

void DepositForm::Revenue_Chosen(int index) {
    if (!loaded_ || KeptForLater([this, index] { Revenue_Chosen(index); })) return;
    if (!Enabled(kDepositRevenue)) return;
    // An index outside the list clears the choice.
    revenueIndex_ = index >= 0 && index < static_cast<int>(revenue_.size()) ? index : -1;
}

void DepositForm::Cash_Toggled(bool on) {
    if (!loaded_ || KeptForLater([this, on] { Cash_Toggled(on); })) return;
    if (Enabled(kDepositCash)) cash_ = on;
}

void DepositForm::Print_Toggled(bool on) {
    if (!loaded_ || KeptForLater([this, on] { Print_Toggled(on); })) return;
    if (Enabled(kDepositPrint)) print_ = on;
}

bool DepositForm::CanFocus(DepositField field) const {
    // The line box is shown but never takes focus.
    return field != kDepositLine && Visible(field) && Enabled(field);
}

void DepositForm::Focus_Moved(DepositField field) {
    if (!loaded_ || field < 0 || field >= kDepositFieldCount) return;
    if (KeptForLater([this, field] { Focus_Moved(field); })) return;
    const DepositField left = focus_;
    // Focus moves only to a field that can take it. The checks of the box left still run whenever
    // the requested field differs from it, even when focus stays.
    if (CanFocus(field)) focus_ = field;
    if (left == field) return;
    if (left == kDepositNumber) Number_Check();
    if (left == kDepositRecord && mode_ == DepositMode::ModifyLine) Record_Lookup();
    Update();
}

void DepositForm::MoveFocus(int step) {
    int f = focus_;
    for (int i = 0; i < kDepositFieldCount; ++i) {
        // Adding the field count keeps the modulo non-negative for a step of -1, so moving back
        // from field 0 wraps to the last field. After a full loop with no focusable field, f ends
        // where it began.
        f = (f + step + kDepositFieldCount) % kDepositFieldCount;
        if (CanFocus(static_cast<DepositField>(f))) break;
    }
    Focus_Moved(static_cast<DepositField>(f));
}

void DepositForm::Enter_Key() {
    if (!loaded_ || KeptForLater([this] { Enter_Key(); })) return;
    MoveFocus(1);
}
void DepositForm::Up_Key() {
    if (!loaded_ || KeptForLater([this] { Up_Key(); })) return;
    MoveFocus(-1);
}

void DepositForm::Run(std::function<void(const DepositSender&)> work, std::function<void()> done) {
    // Run is reached only when not busy: Save_Click checks busy_, and the focus events queue
    // themselves while busy.
    busy_ = true;
    Update();
    // Failed requests are logged once back on this thread, never from the worker.
    auto failures = std::make_shared<std::vector<std::string>>();
    const auto sendWith = [sender = setup_.sender, failures](std::stop_token stop) -> DepositSender {
        // Every request of the run goes through this wrapper, which notes failed answers for
        // logging by the completion.
        return [inner = sender(std::move(stop)), failures](TaskCode task, const std::string& sql) {
            BackOfficeResult r = inner(task, sql);
            if (!r)
                failures->push_back("Back office request failed: " + r.error + " (task " +
                                    std::to_string(TaskNumber(task)) + ")");
            return r;
        };
    };
    auto after = [this, failures, done = std::move(done)] {
        for (const std::string& line : *failures) ProgramLog().Write(1, line);
        // busy_ is cleared before done, so a completion may start another request.
        busy_ = false;
        // The completion is skipped when the form was closed while the request ran.
        if (loaded_) done();
        // What was typed meanwhile, as if typed now; a further request keeps
        // the rest for its own end. A form closed by the answer (its box
        // said why) has nothing to type into.
        while (loaded_ && !busy_ && !typedAhead_.empty()) {
            const std::function<void()> event = std::move(typedAhead_.front());
            typedAhead_.erase(typedAhead_.begin());
            event();
        }
        if (!loaded_) typedAhead_.clear();
        Update();
    };
    // No runner: the request in line (never the program's case).
    PostOrRun(
        setup_.runner, [work = std::move(work), sendWith](std::stop_token stop) { work(sendWith(std::move(stop))); },
        std::move(after));
}

// The deposit number typed: in NewDeposit it must be new, in NewLine it must be a
// deposit, whose values fill the form.
void DepositForm::Number_Check() {
    // Nothing is sent for an empty number, in print or modify mode, or for the number already
    // checked, so moving in and out of the box does not resend it.
    const std::string number = Trimmed(Text(kDepositNumber));
    if (number.empty() || (mode_ != DepositMode::NewDeposit && mode_ != DepositMode::NewLine) ||
        number == checkedNumber_)
        return;
    checkedNumber_ = number;
    auto found = std::make_shared<DepositLookup>();
    const std::string site = Trimmed(gSettings.gSiteId);
    Say(Msg(Message::RequestInProgressPleaseWait));
    Run([found, number, site](const DepositSender& send) { *found = Deposit_FindMaster(number, site, send); },
        [this, found] {
            const DepositFailure f = found->result.failure;
            if (f == DepositFailure::Transfer || f == DepositFailure::BadValue) {
                // On a transfer or setup failure the number is forgotten, so leaving the box again
                // retries.
                checkedNumber_.clear();
                f == DepositFailure::BadValue ? Say(kNotSetUp) : SayMsg(Message::UnsuccessfulCommunicationError);
                if (f == DepositFailure::Transfer) Box("", "Error: Unexpected error happened. Error=50");
                return;
            }
            // Any other failure counts as "no such deposit".
            const bool exists = f == DepositFailure::None;
            if (mode_ == DepositMode::NewDeposit) {
                if (!exists) {
                    Say("");
                    // A manager who typed on meanwhile keeps the place reached.
                    if (typedAhead_.empty()) focus_ = kDepositCash;
                    return;
                }
                Say("Record Exists,use add lines button.");
                Box("", "Record found.");
                // In new deposit mode, an existing number closes the form after the box.
                Close();
                return;
            }
            if (!exists) {
                Say("No such record found.");
                Box("", "No such record found.");
                text_[kDepositNumber].clear();
                Close();
                return;
            }
            const DepositRow& m = found->master;
            // Column 5 replaces the typed number only when it is not blank; column 6 "1" marks
            // cash.
            text_[kDepositNumber] = Trimmed(m.Column(5)).empty() ? text_[kDepositNumber] : Trimmed(m.Column(5));
            cash_ = Trimmed(m.Column(6)) == "1";
            text_[kDepositDate] = DateShown(Trimmed(m.Column(4)));
            text_[kDepositRecord] = Trimmed(m.Column(0));
            const std::string code = Trimmed(m.Column(8));
            revenueIndex_ = -1;
            // The category whose first five characters, trimmed, equal column 8 is chosen; none
            // matching leaves no choice.
            for (std::size_t i = 0; !code.empty() && i < revenue_.size(); ++i)
                if (revenue_[i].size() >= 5 && Trimmed(revenue_[i].substr(0, 5)) == code) {
                    revenueIndex_ = static_cast<int>(i);
                    break;
                }
            Say("");
            focus_ = kDepositNumber;
        });
}

// Mode 4: the record typed is read; its number, date, amount and revenue
// code fill the form, the list holding only that code.
void DepositForm::Record_Lookup() {
    const std::string record = Trimmed(Text(kDepositRecord));
    if (record.empty() || record == checkedRecord_) return;
    checkedRecord_ = record;
    auto found = std::make_shared<DepositRecord>();
    Say(Msg(Message::RequestInProgressPleaseWait));
    Run([found, record](const DepositSender& send) { *found = Deposit_FindRecord(record, send); },
        [this, found] {
            switch (found->result.failure) {
            case DepositFailure::None: break;
            case DepositFailure::BadValue:
                // An invalid or unanswered record is forgotten so the next leave retries; a record
                // not found stays remembered until another is typed.
                checkedRecord_.clear();
                Say("Record number is invalid.");
                return;
            case DepositFailure::NotFound:
                Say("The record is not found. Try again with the RECORD NUMBER.");
                Box("", "Press Enter to Continue, Correct Error");
                return;
            default:
                checkedRecord_.clear();
                SayMsg(Message::UnsuccessfulCommunicationError);
                Box("", "Unexpected Message Server error, Contact Morvane. Error=17");
                return;
            }
            text_[kDepositNumber] = found->number;
            text_[kDepositDate] = DateShown(found->date);
            text_[kDepositAmount] = found->amount;
            // The list is rebuilt and then cut to the one matching category. With categories but
            // no match the list is empty and nothing is chosen; with no categories the list stays
            // as it was, and the choice is set only on a match.
            Populate_All();
            std::vector<std::string> only;
            for (const std::string& e : revenue_)
                if (e.size() >= 5 && Trimmed(e.substr(0, 5)) == found->code) {
                    only.push_back(e);
                    break;
                }
            if (gData.gCategoryCount > 0) revenue_ = only;
            revenueIndex_ = revenue_.empty() || only.empty() ? -1 : 0;
            Say("");
            Box("", kContinue);
        });
}

std::string DepositForm::Check() const {
    // In modify mode the record box must hold digits.
    if (mode_ == DepositMode::ModifyLine && !Sql_IsDigits(Trimmed(Text(kDepositRecord))))
        return "Record number is required.";
    const std::string date = Trimmed(Text(kDepositDate));
    if (date.empty()) return "Date is required.";
    if (Trimmed(Text(kDepositAmount)).empty()) return "Amount is required.";
    if (Trimmed(Text(kDepositNumber)).empty()) return "Deposit number is required.";
    if (RevenueCode().empty()) return "Revenue Code is required.";
    if (!AmountValid(Text(kDepositAmount))) return "Amount is invalid.";
    // The date is read as mm-dd-yyyy by position; the separators are not checked, and a part that
    // is not digits reads as 0 and is refused.
    if (date.size() != 10) return "Date Field is invalid.";
    const int month = Digits(date, 0, 2) ? std::stoi(date.substr(0, 2)) : 0;
    if (month < 1 || month > 12) return "Month Field is invalid.";
    const int year = Digits(date, 6, 4) ? std::stoi(date.substr(6, 4)) : 0;
    const int day = Digits(date, 3, 2) ? std::stoi(date.substr(3, 2)) : 0;
    // The day is checked before the year, so "02-29-2023" fails as a day. An unreadable year
    // allows the 29th and is then refused as a year.
    if (day < 1 || day > DaysIn(month, year)) return "Day Field is invalid.";
    // The newest year allowed is the clock's year plus one (2025 allows 2026); without a clock
    // only kDepositFirstYear and the year after pass.
    const int lastYear = (setup_.clock ? setup_.clock->Now().year : kDepositFirstYear) + 1;
    if (year < kDepositFirstYear || year > lastYear) return "Year Field is invalid.";
    return "";
}

DepositEntry DepositForm::Entry() const {
    DepositEntry e;
    e.number = Trimmed(Text(kDepositNumber));
    const std::string d = Trimmed(Text(kDepositDate));
    // The separators are rebuilt as '-', so "03/05/2024" is sent as "03-05-2024"; a date of any
    // other length goes as typed.
    e.date = d.size() == 10 ? d.substr(0, 2) + "-" + d.substr(3, 2) + "-" + d.substr(6, 4) : d;
    e.amount = Trimmed(Text(kDepositAmount));
    e.code = RevenueCode();
    e.cash = cash_;
    e.record = Trimmed(Text(kDepositRecord));
    e.site = Trimmed(gSettings.gSiteId);
    const auto cashier = static_cast<std::size_t>(gReg.gCashierIndex);
    // The employee is filled only for a logged-in cashier inside the table; otherwise it keeps its
    // default.
    if (gReg.gCashierIndex > 0 && cashier < gData.CashierTable.size())
        e.employee = Trimmed(gData.CashierTable[cashier].CashierNumber);
    return e;
}

void DepositForm::Save_Click() {
    if (!loaded_ || busy_) return;
    // Print mode skips Check and needs only the deposit number.
    if (mode_ == DepositMode::PrintDeposit) {
        if (Trimmed(Text(kDepositNumber)).empty()) {
            Say("Deposit number is required.");
        } else {
            Ticket_Print(false);
        }
        Update();
        return;
    }
    const std::string refused = Check();
    if (!refused.empty()) {
        Say(refused);
        Update();
        return;
    }
    SayMsg(Message::RequestInProgressPleaseWait);
    const DepositEntry e = Entry();
    auto result = std::make_shared<DepositResult>();
    // The mode is copied so the request matches the mode at the click, even if the form changes
    // meanwhile.
    const DepositMode mode = mode_;
    Run(
        [result, e, mode](const DepositSender& send) {
            *result = mode == DepositMode::NewDeposit ? Deposit_SaveNew(e, send)
                      : mode == DepositMode::NewLine  ? Deposit_AddLine(e, send)
                                                      : Deposit_Modify(e, send);
        },
        [this, result] {
            if (result->Ok()) {
                Saved(*result);
            } else {
                Failed(*result, "");
            }
        });
}

void DepositForm::Saved(const DepositResult& r) {
    SayMsg(Message::EntrySavedSuccessfully);
    // Modify mode shows no new line number; it prints the ticket instead.
    if (mode_ != DepositMode::ModifyLine) text_[kDepositLine] = std::to_string(r.lineNumber);
    Box(kNewNumberTitle, kNewNumberText);
    if (mode_ == DepositMode::ModifyLine) Ticket_Print(true);
}

void DepositForm::Failed(const DepositResult& r, const std::string&) {
    const std::string number = Trimmed(Text(kDepositNumber));
    if (!r.error.empty()) ProgramLog().Write(1, "Deposit form: request failed: " + r.error);
    switch (r.failure) {
    // Only transfer failures in modify mode and the two modify answers close the form; every other
    // failure keeps it open for another try.
    case DepositFailure::BadValue:
        Say(kNotSetUp);
        ProgramLog().Write(1, "Deposit form: the site (setting 101) or the cashier number is not digits");
        return;
    case DepositFailure::Transfer:
        SayMsg(Message::UnsuccessfulCommunicationError);
        if (mode_ == DepositMode::ModifyLine) {
            Box("", "Unexpected Message Server error, Contact Morvane.Error=13");
            Close();
        } else {
            Box("", "Error: Unexpected error happened. Error=64");
        }
        return;
    case DepositFailure::NoSequence:
        Say("No records selected for sequence, Contact Morvane");
        Box("", "Contact Morvane, and notify them of problem. Error=0");
        return;
    case DepositFailure::MasterEmpty:
        Say(kEmptyReply);
        Box("", "Insert Failed. Error=1. Contact Morvane.");
        return;
    case DepositFailure::MasterNotSuccessful:
        Say(kNotIncluded);
        Box("", "Insert Failed. Error=1. Contact Morvane.");
        return;
    case DepositFailure::LineEmpty:
    case DepositFailure::LineNotSuccessful:
        // In new deposit mode the master is already saved, so the box points to adding the line
        // instead of a retry.
        if (mode_ == DepositMode::NewDeposit) {
            // The master is in the back office: the manager adds the line.
            Say("Deposit " + number + " was saved without its line.");
            Box("", "Deposit " + number + " was saved, but its first line was not. Add the line with \"" +
                        Deposit_ModeCaptions(DepositMode::NewLine, Language()).title + "\". Error=62");
            return;
        }
        if (r.failure == DepositFailure::LineEmpty) {
            Say(kEmptyReply);
            Box("", "Insert Failed. Error=62. Contact Morvane.");
        } else {
            Say(kNotIncluded);
            Box("", "Successful not included. Contact Morvane immedately. Error=62");
        }
        return;
    case DepositFailure::NoHighestLine:
        SayMsg(Message::UnsuccessfulCommunicationError);
        Box("", "Error: Unexpected error happened. Error=66");
        return;
    case DepositFailure::TooManyLines:
        Say(kTooManyLines);
        Box("", kTooManyLines);
        return;
    case DepositFailure::ModifyEmpty:
        Say(kEmptyReply);
        Box("", "Update Failed. Error=7");
        Close();
        return;
    case DepositFailure::ModifyNotSuccessful:
        Say(kNotIncluded);
        Box("", "Successful not included. Contact Morvane immedately. Error=8.");
        Close();
        return;
    default: SayMsg(Message::UnsuccessfulCommunicationError); return;
    }
}

// The ticket of the deposit in the number box: its records fetched, then
// printed whole (nothing is printed when a row it needs is missing).
void DepositForm::Ticket_Print(bool afterModify) {
    const std::string number = Trimmed(Text(kDepositNumber));
    // Nothing is fetched without a deposit number.
    if (number.empty()) return;
    Say(kWait);
    const std::string site = Trimmed(gSettings.gSiteId);
    auto data = std::make_shared<DepositTicketData>();
    Run([data, number, site](const DepositSender& send) { *data = Deposit_FetchTicket(number, site, send); },
        [this, data, afterModify] {
            (void)afterModify;
            const DepositTicketData& t = *data;
            if (!t.result.error.empty()) ProgramLog().Write(1, "Deposit form: request failed: " + t.result.error);
            switch (t.result.failure) {
            case DepositFailure::None: break;
            case DepositFailure::NotFound:
                Say("Deposit not found. Try again with the Deposit Number.");
                Box("", "Press Enter to Continue, Correct Error");
                return;
            case DepositFailure::DetailsNotFound:
                Say("Details not found.");
                Box("", "No such record found. Notify Morvane. Error=51");
                return;
            case DepositFailure::TooManyLines:
                Say(kTooManyLines);
                Box("", kTooManyLines);
                return;
            case DepositFailure::SiteNotFound:
                Say("Deposit found but site not found. Inform Morvane");
                Box("", "Press Enter to Continue, Error=10");
                return;
            case DepositFailure::RevenueNotFound:
                Say("Deposit found but RECORD not found. Inform Morvane");
                Box("", "Press Enter to Continue. Error=11");
                return;
            case DepositFailure::BadValue: Say(kNotSetUp); return;
            default:
                SayMsg(Message::UnsuccessfulCommunicationError);
                Box("", "Error: Unexpected error happened. Error=52");
                return;
            }
            // Without a print routine nothing is printed, yet the form still resets and reports
            // completion.
            if (setup_.printTicket && !setup_.printTicket(t)) {
                SayMsg(Message::PrinterErrorUnableToPrint);
                return;
            }
            // After printing the form is cleared for the next deposit in the same mode.
            Start_All();
            Say("Operation Completed.");
            Box("", kContinue);
        });
}

void DepositForm::Cancel_Click() {
    // A request in progress cannot be cancelled from here.
    if (!loaded_ || busy_) return;
    Close();
}

}  // namespace tarvo
