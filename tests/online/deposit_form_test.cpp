/*
 * Tests DepositForm by making the calls a window would make, such as Load, Text_Changed,
 * Enter_Key, Focus_Moved, Save_Click and Cancel_Click, then checking what the form exposes and
 * what a recording view was told. Each request goes through a ManualRunner to a DepositOffice,
 * which answers by the start of the SQL text and keeps every SQL text it received. Finish runs the
 * runner until it is idle, so a completion only happens when a test asks for it, and Busy can be
 * checked before that. SetUp fills the global site, terminal, category and cashier data before any
 * Load. TearDown drains the runner and fails the test if any box opened over a drawing that was
 * out of date.
 */
#include "online/deposit_form.h"

#include <gtest/gtest.h>

#include "data/data_state.h"
#include "data/log.h"
#include "kernel/register_state.h"
#include "online/deposit_office.h"
#include "platform/background_runner.h"
#include "register/register_fixture.h"
#include "screen/controls.h"
#include "test_dir.h"

namespace tarvo {
namespace {

// A box the view was asked to open; the defaulted == lets a whole vector of boxes be compared at
// once.
struct Box {
    std::string title, text;
    bool operator==(const Box&) const = default;
};

// What a window shows of the form: its message line, fields and controls.
struct Drawn {
    std::string message;
    std::vector<std::string> texts;
    std::vector<bool> enabled;
    bool operator==(const Drawn&) const = default;
};
// Walks every field index from 0 to kDepositFieldCount - 1, so position f in texts and enabled is
// the field whose enum value is f; tests index them as drawn.texts[kDepositLine].
Drawn DrawnOf(const DepositForm& form) {
    Drawn d{form.Message(), {}, {}};
    for (int f = 0; f < kDepositFieldCount; ++f) {
        d.texts.push_back(form.Text(static_cast<DepositField>(f)));
        d.enabled.push_back(form.Enabled(static_cast<DepositField>(f)));
    }
    return d;
}

// What the window was told: shown, the boxes, hidden; and what it had drawn
// when each box opened.
class RecordingDepositView : public DepositView {
public:
    // Keeps a pointer to the shown form so that Deposit_Box can take a fresh snapshot of it; the
    // pointer is not cleared on hide.
    void Deposit_Show(DepositForm& f) override {
        ++shown;
        form = &f;
    }
    void Deposit_Update(const DepositForm& f) override {
        ++updates;
        // Latches: once any update has shown the form busy with both Save and Cancel disabled it
        // stays true, so a test can see that the lock happened even after it has lifted.
        lockedSeen = lockedSeen || (f.Busy() && !f.Enabled(kDepositSave) && !f.Enabled(kDepositCancel));
        // Only the latest update's snapshot is kept; Deposit_Box compares the live form against
        // it.
        drawn = DrawnOf(f);
    }
    // If the form changed after its last update, the box was opened over a stale drawing and the
    // case is noted; TearDown expects that list to be empty.
    void Deposit_Box(const std::string& title, const std::string& text) override {
        boxes.push_back({title, text});
        // A box opens over the form as it stands: its result already drawn.
        if (form && !(DrawnOf(*form) == drawn))
            staleBoxes.push_back("\"" + text + "\" over a form still showing \"" + drawn.message + "\"");
    }
    void Deposit_Hide() override { ++hidden; }
    int shown = 0, updates = 0, hidden = 0;
    bool lockedSeen = false;
    std::vector<Box> boxes;
    std::vector<std::string> staleBoxes;
    // Null until the first Show, so a box opened before any Show skips the stale check.
    const DepositForm* form = nullptr;
    Drawn drawn;
};

class DepositFormTest : public RegisterTest {
protected:
    // Data_Reset runs before the tables are filled so that no earlier test's data remains. Slot 0
    // of each table is left empty and the counts say how many rows follow it.
    void SetUp() override {
        RegisterTest::SetUp();
        Data_Reset(gData);
        UseTerminalFolder(dir.Path());
        gTerminalNumber = "1234567";
        gSettings.gSiteId = "12";
        gConstants.servers.gServerSlot = 1;
        // The stub's slot matches gServerSlot so that requests reach this office.
        office.stub.UseAsSlot(1);
        office.Healthy();
        // Category "300" is shorter than five characters, and the fifth row is the only row with
        // no name part.
        gData.CategoryTable = {{}, {"1", "10010 Licences"}, {"2", "20020 Permits"}, {"3", "300"}};
        gData.gCategoryCount = 3;
        gData.CashierTable = {{}, {"42", "1111", "Dana Cashier", 1}};
        gData.gCashierCount = 1;
        // Index 1 points at the single cashier row, whose id "42" appears in the SQL sent on a
        // save.
        gReg.gCashierIndex = 1;
        // The register form starts out visible, so tests can see whether the deposit form hid it
        // or showed it again.
        screen.SetVisible(kRegisterForm, true);
    }
    // Draining the runner first lets any late completion fire before the stale-box check and
    // before the log is closed.
    void TearDown() override {
        runner.RunUntilIdle(5000);
        EXPECT_EQ(view.staleBoxes, std::vector<std::string>{}) << "every box opens over the form redrawn";
        ProgramLog().Close();
        RegisterTest::TearDown();
    }
    DepositFormSetup FormSetup() {
        DepositFormSetup s;
        s.runner = &runner;
        s.clock = &clock;
        // The first argument bounds how long a request waits. ATimedOutSaveIsACommunicationError
        // passes 300 against a 3000 ms stall to force a timeout.
        s.sender = [](std::stop_token stop) { return Deposit_BackOfficeSender(3000, stop); };
        // Records each ticket number and reports success, so tests read `printed` to see what was
        // printed.
        s.printTicket = [this](const DepositTicketData& t) {
            printed.push_back(t.number);
            return true;
        };
        return s;
    }
    // Waits for the request in hand and runs its completion.
    void Finish() { ASSERT_TRUE(runner.RunUntilIdle(5000)); }
    // The revenue argument is an index into RevenueList. The category test shows that an index
    // past the end leaves RevenueCode empty.
    void Fill(const std::string& number, const std::string& date, const std::string& amount, int revenue) {
        form.Text_Changed(kDepositNumber, number);
        form.Text_Changed(kDepositDate, date);
        form.Text_Changed(kDepositAmount, amount);
        form.Revenue_Chosen(revenue);
    }
    bool RegisterShown() const { return screen.Visible(kRegisterForm); }

    TestDir dir;
    DepositOffice office;
    ManualRunner runner;
    RecordingDepositView view;
    std::vector<std::string> printed;
    // Declared last so that view, runner and office already exist when FormSetup runs in this
    // initializer.
    DepositForm form{view, FormSetup()};
};

TEST_F(DepositFormTest, EachModeShowsItsCaptionsAndFields) {
    struct Case {
        DepositMode mode;
        const char* title;
        const char* save;
        DepositField focus;
        bool record, date, amount, cash, print, line;
    };
    const std::vector<Case> cases = {
        {DepositMode::NewDeposit, "Add a New Deposit", "Save", kDepositNumber, false, true, true, true, false, true},
        {DepositMode::NewLine, "Add a New Line", "Save", kDepositNumber, false, false, true, true, false, true},
        {DepositMode::PrintDeposit, "Print a Deposit", "Print", kDepositNumber, false, false, false, false, true,
         false},
        {DepositMode::ModifyLine, "Modify a Line", "Modify", kDepositRecord, true, true, true, true, false, true},
    };
    // Each case cancels at its end, so every Load starts closed. The four cases make four shows
    // and four hides.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        form.Load(c.mode);
        EXPECT_TRUE(form.IsLoaded());
        EXPECT_FALSE(RegisterShown());
        EXPECT_EQ(form.Title(), c.title);
        EXPECT_EQ(form.SaveCaption(), c.save);
        EXPECT_EQ(form.Focus(), c.focus);
        EXPECT_EQ(form.Enabled(kDepositRecord), c.record);
        EXPECT_EQ(form.Enabled(kDepositDate), c.date);
        EXPECT_EQ(form.Enabled(kDepositAmount), c.amount);
        // The revenue list is enabled exactly when the amount is, so it reuses the amount flag.
        EXPECT_EQ(form.Enabled(kDepositRevenue), c.amount);
        EXPECT_EQ(form.Enabled(kDepositCash), c.cash);
        EXPECT_EQ(form.Enabled(kDepositPrint), c.print);
        EXPECT_EQ(form.Visible(kDepositLine), c.line);
        EXPECT_FALSE(form.Enabled(kDepositLine));
        EXPECT_TRUE(form.Enabled(kDepositNumber));
        form.Cancel_Click();
        EXPECT_TRUE(RegisterShown());
    }
    EXPECT_EQ(view.shown, 4);
    EXPECT_EQ(view.hidden, 4);

    // Language 2 switches the captions to French for the next Load.
    gSettings.gLanguage = 2;
    form.Load(DepositMode::PrintDeposit);
    EXPECT_EQ(form.Title(), "Imprimer un Depot");
    EXPECT_EQ(form.SaveCaption(), "Imprimer");
}

TEST_F(DepositFormTest, AnUnknownModeOpensNothing) {
    // 5 is outside the four modes. The form stays unloaded, the view is never shown, and the
    // register stays visible.
    form.Load(static_cast<DepositMode>(5));
    EXPECT_FALSE(form.IsLoaded());
    EXPECT_EQ(view.shown, 0);
    EXPECT_TRUE(RegisterShown());
}

TEST_F(DepositFormTest, EveryCategoryIsOfferedAndTheCodeIsItsFirstFiveCharacters) {
    form.Load(DepositMode::NewDeposit);
    // Lists the names of rows 1 to gCategoryCount, skipping empty slot 0. Choosing index 1 gives
    // "20020 Permits", whose first five characters "20020" become the code.
    EXPECT_EQ(form.RevenueList(), (std::vector<std::string>{"10010 Licences", "20020 Permits", "300"}));
    form.Revenue_Chosen(1);
    EXPECT_EQ(form.RevenueCode(), "20020");
    form.Revenue_Chosen(7);
    EXPECT_EQ(form.RevenueCode(), "");
}

TEST_F(DepositFormTest, EnterAndDownMoveForwardUpMovesBack) {
    form.Load(DepositMode::ModifyLine);
    // An empty answer for the record look-up lets the walk go on without filling any fields.
    office.Answer(DepositOffice::kRecord, DepositRowsReply({}));
    std::vector<DepositField> seen{form.Focus()};
    form.Enter_Key();  // leaves the record: its look-up runs
    Finish();
    // Each pass records the focus before Enter: number, date, amount, revenue, cash, then Save.
    // The last Enter moves from Save to Cancel, which is why Up_Key lands on Save.
    for (int i = 0; i < 6; ++i) {
        seen.push_back(form.Focus());
        form.Enter_Key();
    }
    EXPECT_EQ(seen, (std::vector<DepositField>{kDepositRecord, kDepositNumber, kDepositDate, kDepositAmount,
                                               kDepositRevenue, kDepositCash, kDepositSave}));
    form.Up_Key();
    EXPECT_EQ(form.Focus(), kDepositSave);  // from Cancel back to Save
    form.Up_Key();
    EXPECT_EQ(form.Focus(), kDepositCash);
}

// Each case refills all four fields, so only the one bad value differs. The order of the cases
// shows the order of the checks: date missing, amount missing, number missing, revenue missing,
// then the amount's value, then the date's parts.
TEST_F(DepositFormTest, FieldChecksRefuseWithTheirMessageAndSendNothing) {
    struct Case {
        const char* date;
        const char* amount;
        const char* number;
        int revenue;
        const char* message;
    };
    // Amounts above 1000000, zero or below, non-numeric, with more than two decimals, or in
    // exponent form are refused. Dates must have a two-digit month and day and a four-digit year,
    // must be a real calendar day, and must fall in 2013 to 2027.
    const std::vector<Case> cases = {
        {"", "10", "4711", 0, "Date is required."},
        {"03-15-2026", "", "4711", 0, "Amount is required."},
        {"03-15-2026", "10", "", 0, "Deposit number is required."},
        {"03-15-2026", "10", "4711", -1, "Revenue Code is required."},
        {"03-15-2026", "1000000.01", "4711", 0, "Amount is invalid."},
        {"03-15-2026", "0", "4711", 0, "Amount is invalid."},
        {"03-15-2026", "-5", "4711", 0, "Amount is invalid."},
        {"03-15-2026", "12abc", "4711", 0, "Amount is invalid."},
        {"03-15-2026", "1.005", "4711", 0, "Amount is invalid."},
        {"03-15-2026", "1e3", "4711", 0, "Amount is invalid."},
        {"1-1-2015", "10", "4711", 0, "Date Field is invalid."},
        {"03-15-20266", "10", "4711", 0, "Date Field is invalid."},
        {"13-01-2015", "10", "4711", 0, "Month Field is invalid."},
        {"ab-01-2015", "10", "4711", 0, "Month Field is invalid."},
        {"01-32-2015", "10", "4711", 0, "Day Field is invalid."},
        {"02-30-2024", "10", "4711", 0, "Day Field is invalid."},
        {"02-29-2025", "10", "4711", 0, "Day Field is invalid."},
        {"01-01-2012", "10", "4711", 0, "Year Field is invalid."},
        {"01-01-2028", "10", "4711", 0, "Year Field is invalid."},
    };
    form.Load(DepositMode::NewDeposit);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " / " + c.amount + " / " + c.number);
        Fill(c.number, c.date, c.amount, c.revenue);
        form.Save_Click();
        EXPECT_EQ(form.Message(), c.message);
        EXPECT_FALSE(form.Busy());
        EXPECT_EQ(form.Text(kDepositDate), c.date);  // the fields stay
    }
    // No case reached the office: every refusal happens before a request is sent.
    EXPECT_TRUE(office.Sql().empty());
    EXPECT_TRUE(form.IsLoaded());
}

TEST_F(DepositFormTest, ValuesAtTheEdgesPass) {
    // These test the limits: the largest and smallest amounts, an amount with no leading digit, a
    // leap day, and slashes in place of dashes.
    const std::vector<std::pair<const char*, const char*>> good = {
        {"1000000", "01-01-2013"}, {"0.01", "12-31-2027"}, {".5", "02-29-2024"}, {"250.5", "03/15/2026"}};
    form.Load(DepositMode::NewDeposit);
    for (const auto& [amount, date] : good) {
        SCOPED_TRACE(std::string(amount) + " " + date);
        Fill("4711", date, amount, 0);
        form.Save_Click();
        EXPECT_TRUE(form.Busy());
        Finish();
        EXPECT_EQ(form.Message(), "Entry Saved Successfully");
    }
    // Any separator is sent as "-".
    EXPECT_NE(office.Sql().back().find("'250.5'"), std::string::npos);
    EXPECT_NE(office.Sql()[office.Sql().size() - 2].find("to_DATE('03-15-2026','mm-dd-yyyy')"), std::string::npos);
}

TEST_F(DepositFormTest, ANewDepositIsSavedWithItsFirstLineAndTheButtonsLockedMeanwhile) {
    // An empty master reply means the number is new, so NewDeposit goes on.
    office.Answer(DepositOffice::kMaster, DepositRowsReply({}));
    form.Load(DepositMode::NewDeposit);
    form.Text_Changed(kDepositNumber, "4711");
    form.Enter_Key();  // the number is checked: new
    EXPECT_TRUE(form.Busy());
    // Cancel is ignored while the check is in flight, so the form stays loaded.
    form.Cancel_Click();  // locked
    EXPECT_TRUE(form.IsLoaded());
    Finish();
    EXPECT_EQ(form.Focus(), kDepositCash);
    form.Text_Changed(kDepositDate, "03-15-2026");
    form.Text_Changed(kDepositAmount, "250.50");
    form.Revenue_Chosen(0);
    form.Cash_Toggled(true);
    form.Save_Click();
    // This message is set synchronously on Save, before the runner does anything.
    EXPECT_EQ(form.Message(), "Request In Progress, Please Wait ... ");
    EXPECT_TRUE(view.lockedSeen);
    Finish();
    EXPECT_EQ(form.Message(), "Entry Saved Successfully");
    EXPECT_EQ(form.Text(kDepositLine), "1");
    EXPECT_EQ(view.boxes.back(), (Box{"New number", "Mark Down The New Number, Then Press Enter To Continue ..."}));
    const auto sql = office.Sql();
    ASSERT_EQ(sql.size(), 4u);
    EXPECT_NE(sql[2].find("Values('9001',12,42      ,42      ,to_DATE('03-15-2026','mm-dd-yyyy'),'4711','1 ')"),
              std::string::npos)
        << sql[2];
    EXPECT_NE(sql[3].find("Values('1',Trim('4711'),'250.50','10010',12)"), std::string::npos) << sql[3];
}

// After Save the box asking to mark down the number opens over a form that
// already shows the result: the message line, the line number and the
// controls unlocked.
TEST_F(DepositFormTest, TheNewNumberBoxOpensOverTheSavedResult) {
    // Fill changes text only and sends no number check, so the first request comes on Save.
    office.Answer(DepositOffice::kMaster, DepositRowsReply({}));
    form.Load(DepositMode::NewDeposit);
    Fill("5001", "01-15-2026", "250.00", 0);
    form.Cash_Toggled(true);
    form.Save_Click();
    Finish();
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].text, "Mark Down The New Number, Then Press Enter To Continue ...");
    EXPECT_EQ(view.drawn.message, "Entry Saved Successfully");
    EXPECT_EQ(view.drawn.texts[kDepositLine], "1");
    EXPECT_TRUE(view.drawn.enabled[kDepositSave]);
    EXPECT_TRUE(view.drawn.enabled[kDepositCancel]);
}

// Typing goes on while the deposit number is checked: the date and amount
// typed meanwhile are kept, and the focus stays where the typing went.
TEST_F(DepositFormTest, WhatIsTypedWhileTheNumberIsCheckedIsKept) {
    office.Answer(DepositOffice::kMaster, DepositRowsReply({}));
    form.Load(DepositMode::NewDeposit);
    form.Text_Changed(kDepositNumber, "5001");
    // Leaving the number field starts its check just as Enter does.
    form.Focus_Moved(kDepositDate);  // Tab: the number is checked
    ASSERT_TRUE(form.Busy());
    form.Text_Changed(kDepositDate, "12-11-2026");
    form.Focus_Moved(kDepositAmount);  // Tab
    form.Text_Changed(kDepositAmount, "250.00");
    form.Revenue_Chosen(1);
    // Enter while busy still moves the focus on from the amount; the later completion must not
    // move it back.
    form.Enter_Key();
    Finish();
    EXPECT_FALSE(form.Busy());
    EXPECT_EQ(form.Text(kDepositNumber), "5001");
    EXPECT_EQ(form.Text(kDepositDate), "12-11-2026");
    EXPECT_EQ(form.Text(kDepositAmount), "250.00");
    EXPECT_EQ(form.RevenueCode(), "20020");
    EXPECT_EQ(form.Focus(), kDepositRevenue);  // Enter from the amount
    EXPECT_EQ(view.drawn.texts[kDepositAmount], "250.00") << "drawn as typed";
    form.Save_Click();
    Finish();
    EXPECT_EQ(form.Message(), "Entry Saved Successfully");
    EXPECT_NE(office.Sql().back().find("Values('1',Trim('5001'),'250.00','20020'"), std::string::npos)
        << office.Sql().back();
}

TEST_F(DepositFormTest, ANumberThatExistsIsRefusedInModeOne) {
    // A row found for the number refuses a new deposit. The form closes and the register shows
    // again.
    office.Answer(DepositOffice::kMaster, DepositRowsReply({{"9001", "12", "42", "42", "03-15-2026", "4711", "1 "}}));
    form.Load(DepositMode::NewDeposit);
    form.Text_Changed(kDepositNumber, "4711");
    form.Enter_Key();
    Finish();
    EXPECT_EQ(view.boxes, (std::vector<Box>{{"", "Record found."}}));
    EXPECT_FALSE(form.IsLoaded());
    EXPECT_TRUE(RegisterShown());
}

TEST_F(DepositFormTest, ModeTwoFillsTheDepositAndAddsTheNextLine) {
    office.Answer(DepositOffice::kMaster,
                  DepositRowsReply({{"9001", "12", "42", "42", "2026-03-15 00:00:00", "4711", "1 ", "", "20020"}}));
    form.Load(DepositMode::NewLine);
    form.Text_Changed(kDepositNumber, "4711");
    form.Enter_Key();
    Finish();
    EXPECT_EQ(form.Text(kDepositDate), "03-15-2026");
    EXPECT_EQ(form.Text(kDepositRecord), "9001");
    EXPECT_TRUE(form.Cash());
    EXPECT_EQ(form.RevenueCode(), "20020");
    form.Text_Changed(kDepositAmount, "12");
    form.Save_Click();
    Finish();
    EXPECT_EQ(form.Message(), "Entry Saved Successfully");
    EXPECT_EQ(form.Text(kDepositLine), "3");
    EXPECT_NE(office.Sql().back().find("Values('3',Trim('4711'),'12','20020',12)"), std::string::npos);
}

TEST_F(DepositFormTest, ModeTwoWithAnUnknownNumberCloses) {
    // In NewLine an empty master reply closes the form, unlike NewDeposit, where an empty reply
    // means go on.
    office.Answer(DepositOffice::kMaster, DepositRowsReply({}));
    form.Load(DepositMode::NewLine);
    form.Text_Changed(kDepositNumber, "999");
    form.Enter_Key();
    Finish();
    EXPECT_EQ(view.boxes, (std::vector<Box>{{"", "No such record found."}}));
    EXPECT_FALSE(form.IsLoaded());
    EXPECT_TRUE(RegisterShown());
}

// What the manager reads after each failure of a save.
TEST_F(DepositFormTest, SaveFailuresSayWhatHappened) {
    // prefix names the request whose answer is replaced for this case. staysOpen is false only for
    // the two ModifyLine failures, which close the form.
    struct Case {
        DepositMode mode;
        const char* prefix;
        std::string answer;
        const char* message;
        const char* box;
        bool staysOpen;
    };
    const std::vector<Case> cases = {
        {DepositMode::NewDeposit, DepositOffice::kSequence, DepositRowsReply({}),
         "No records selected for sequence, Contact Morvane", "Contact Morvane, and notify them of problem. Error=0",
         true},
        {DepositMode::NewDeposit, DepositOffice::kMasterInsert, "", "ERROR: Received empty message in response.",
         "Insert Failed. Error=1. Contact Morvane.", true},
        {DepositMode::NewDeposit, DepositOffice::kMasterInsert, "<result>ORA-01400</result>",
         "Successful not included.", "Insert Failed. Error=1. Contact Morvane.", true},
        {DepositMode::NewDeposit, DepositOffice::kLineInsert, "<result>no</result>",
         "Deposit 4711 was saved without its line.",
         "Deposit 4711 was saved, but its first line was not. Add the line with \"Add a New Line\". Error=62", true},
        {DepositMode::NewLine, DepositOffice::kHighest, DepositRowsReply({}), "Unsuccessful: Communication Error",
         "Error: Unexpected error happened. Error=66", true},
        {DepositMode::NewLine, DepositOffice::kHighest, DepositRowsReply({{"100"}}),
         "A deposit holds at most 100 lines.", "A deposit holds at most 100 lines.", true},
        {DepositMode::NewLine, DepositOffice::kLineInsert, "", "ERROR: Received empty message in response.",
         "Insert Failed. Error=62. Contact Morvane.", true},
        {DepositMode::NewLine, DepositOffice::kLineInsert, "<result>x</result>", "Successful not included.",
         "Successful not included. Contact Morvane immedately. Error=62", true},
        {DepositMode::ModifyLine, DepositOffice::kModify, "", "ERROR: Received empty message in response.",
         "Update Failed. Error=7", false},
        {DepositMode::ModifyLine, DepositOffice::kModify, "<result>x</result>", "Successful not included.",
         "Successful not included. Contact Morvane immedately. Error=8.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("mode ") + std::to_string(static_cast<int>(c.mode)) + " " + c.prefix + " " + c.answer);
        // Restores the sound answers that an earlier case replaced before this case's failure is
        // set.
        office.Healthy();
        office.Answer(c.prefix, c.answer);
        view.boxes.clear();
        form.Load(c.mode);
        // ModifyLine needs a record number; it is typed without Enter, so no look-up is sent.
        if (c.mode == DepositMode::ModifyLine) form.Text_Changed(kDepositRecord, "77");
        if (c.mode == DepositMode::NewLine) {  // the deposit's own date comes with its number
            office.Answer(DepositOffice::kMaster, DepositRowsReply({{"9001", "12", "42", "42", "03-15-2026", "4711"}}));
            form.Text_Changed(kDepositNumber, "4711");
            form.Enter_Key();
            Finish();
        }
        Fill("4711", "03-15-2026", "10", 0);
        form.Save_Click();
        Finish();
        EXPECT_EQ(form.Message(), c.message);
        ASSERT_FALSE(view.boxes.empty());
        EXPECT_EQ(view.boxes.back().text, c.box);
        EXPECT_EQ(form.IsLoaded(), c.staysOpen);
        EXPECT_TRUE(printed.empty());
        // Closing between cases makes the next Load start fresh; the forms that failed a modify
        // have already closed.
        if (form.IsLoaded()) form.Cancel_Click();
    }
}

TEST_F(DepositFormTest, ATimedOutSaveIsACommunicationError) {
    DepositFormSetup s = FormSetup();
    // A timeout shorter than the stall below makes the sequence request time out.
    s.sender = [](std::stop_token stop) { return Deposit_BackOfficeSender(300, stop); };
    DepositForm quick(view, s);
    // Stall stores status 0 for the prefix, and the office's handler holds those requests before
    // answering.
    office.Stall(DepositOffice::kSequence, 3000);
    quick.Load(DepositMode::NewDeposit);
    quick.Text_Changed(kDepositNumber, "4711");
    quick.Text_Changed(kDepositDate, "03-15-2026");
    quick.Text_Changed(kDepositAmount, "10");
    quick.Revenue_Chosen(0);
    quick.Save_Click();
    Finish();
    EXPECT_EQ(quick.Message(), "Unsuccessful: Communication Error");
    EXPECT_EQ(view.boxes.back().text, "Error: Unexpected error happened. Error=64");
    // A timeout keeps the form open with its fields, as the other save failures of a new deposit
    // do.
    EXPECT_TRUE(quick.IsLoaded());
}

TEST_F(DepositFormTest, ASiteThatIsNotANumberIsRefusedBeforeAnythingIsSent) {
    // The quote makes the site id non-numeric, and the save is refused before any SQL is sent.
    gSettings.gSiteId = "12'";
    form.Load(DepositMode::NewDeposit);
    Fill("4711", "03-15-2026", "10", 0);
    form.Save_Click();
    Finish();
    EXPECT_EQ(form.Message(), "The site or cashier number cannot be sent: check the register's setup.");
    EXPECT_TRUE(office.Sql().empty());
}

class DepositTicketFormTest : public DepositFormTest {
protected:
    void SetUp() override {
        DepositFormTest::SetUp();
        Good();
    }
    // Canned answers for each look-up a ticket or a record modify makes. Cases replace one of them
    // with an empty reply.
    void Good() {
        office.Answer(DepositOffice::kMaster,
                      DepositRowsReply({{"9001", "12", "42      ", "42      ", "03-15-2026", "4711", "1 "}}));
        office.Answer(DepositOffice::kLines, DepositRowsReply({{"1", "1", "4711", "250.5", "10010", "12"}}));
        office.Answer(DepositOffice::kBank, DepositRowsReply({{"000123", "First Bank", "FB01", "Main Street"}}));
        office.Answer(DepositOffice::kRevenue,
                      DepositRowsReply({{"12", "10010", "AG1", "T1", "F1", "2026", "10010", "C1", "FIPS1"}}));
        office.Answer(DepositOffice::kRecord, DepositRowsReply({{"4711", "03-15-2026", "99.95", "42", "20020"}}));
    }
};

// Save with no number is refused at once. With a number, "Please wait." shows until the completion
// prints, clears the number and leaves the form open.
TEST_F(DepositTicketFormTest, PrintInModeThreePrintsTheTicketOfTheNumberTyped) {
    form.Load(DepositMode::PrintDeposit);
    form.Save_Click();
    EXPECT_EQ(form.Message(), "Deposit number is required.");
    form.Text_Changed(kDepositNumber, "4711");
    form.Save_Click();
    EXPECT_EQ(form.Message(), "Please wait.");
    Finish();
    EXPECT_EQ(printed, (std::vector<std::string>{"4711"}));
    EXPECT_EQ(form.Message(), "Operation Completed.");
    EXPECT_EQ(form.Text(kDepositNumber), "");
    EXPECT_TRUE(form.IsLoaded());
}

TEST_F(DepositTicketFormTest, AModifyReadsTheRecordSavesAndPrintsTheTicket) {
    form.Load(DepositMode::ModifyLine);
    // The leading space is trimmed: the update SQL uses record_id='77'.
    form.Text_Changed(kDepositRecord, " 77");
    form.Enter_Key();
    Finish();
    EXPECT_EQ(view.boxes.back(), (Box{"", "Press Enter to Continue"}));
    EXPECT_EQ(form.Text(kDepositNumber), "4711");
    EXPECT_EQ(form.Text(kDepositDate), "03-15-2026");
    EXPECT_EQ(form.Text(kDepositAmount), "99.95");
    // After the look-up the revenue list holds only the record's own category.
    EXPECT_EQ(form.RevenueList(), (std::vector<std::string>{"20020 Permits"}));
    EXPECT_EQ(form.RevenueCode(), "20020");
    form.Text_Changed(kDepositAmount, "100");
    form.Save_Click();
    Finish();
    EXPECT_EQ(printed, (std::vector<std::string>{"4711"}));
    EXPECT_EQ(form.Message(), "Operation Completed.");
    const auto sql = office.Sql();
    EXPECT_NE(
        std::find(sql.begin(), sql.end(),
                  "update tbl_RTS_MAS set Amount='100', Account_Id='20020' WHERE Site_Id='12' AND record_id='77'"),
        sql.end());
}

TEST_F(DepositTicketFormTest, AnUnknownRecordLeavesTheFields) {
    office.Answer(DepositOffice::kRecord, DepositRowsReply({}));
    form.Load(DepositMode::ModifyLine);
    form.Text_Changed(kDepositRecord, "78");
    form.Text_Changed(kDepositAmount, "5");
    // Moving the focus off the record field starts the look-up; the empty answer leaves the amount
    // typed before it.
    form.Focus_Moved(kDepositNumber);
    Finish();
    EXPECT_EQ(form.Message(), "The record is not found. Try again with the RECORD NUMBER.");
    EXPECT_EQ(view.boxes.back(), (Box{"", "Press Enter to Continue, Correct Error"}));
    EXPECT_EQ(form.Text(kDepositAmount), "5");
}

TEST_F(DepositTicketFormTest, TicketFailuresPrintNothing) {
    struct Case {
        const char* prefix;
        const char* message;
        const char* box;
    };
    const std::vector<Case> cases = {
        {DepositOffice::kMaster, "Deposit not found. Try again with the Deposit Number.",
         "Press Enter to Continue, Correct Error"},
        {DepositOffice::kLines, "Details not found.", "No such record found. Notify Morvane. Error=51"},
        {DepositOffice::kBank, "Deposit found but site not found. Inform Morvane", "Press Enter to Continue, Error=10"},
        {DepositOffice::kRevenue, "Deposit found but RECORD not found. Inform Morvane",
         "Press Enter to Continue. Error=11"},
    };
    // Good runs each round, so only this case's prefix answers empty. After a failure the number
    // stays, unlike a successful print, which clears it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        Good();
        office.Answer(c.prefix, DepositRowsReply({}));
        form.Load(DepositMode::PrintDeposit);
        form.Text_Changed(kDepositNumber, "4711");
        form.Save_Click();
        Finish();
        EXPECT_EQ(form.Message(), c.message);
        EXPECT_EQ(view.boxes.back().text, c.box);
        EXPECT_TRUE(printed.empty());
        EXPECT_EQ(form.Text(kDepositNumber), "4711");
    }
}

}  // namespace
}  // namespace tarvo
