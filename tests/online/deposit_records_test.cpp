/*
 * Checks the deposit operations (a new deposit, an added line, a modify, a record read and a
 * ticket fetch) by the exact SQL each one sends through a DepositSender to a DepositOffice
 * answering on server slot 1. The fixture resets program state and points the terminal at a
 * temporary folder. It makes the office healthy and builds one sender with a 3000 ms limit that
 * most tests share. Failure tests swap one office answer, matched by the prefix of its SQL, and
 * check the DepositFailure returned and how many statements went out before the operation stopped.
 * A second office defined here, StoringLinesOffice, keeps the lines it is sent, so line numbering
 * can be checked across several calls.
 */
#include "online/deposit_records.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

#include "common/fields.h"
#include "config/constants.h"
#include "config/settings.h"
#include "data/log.h"
#include "online/deposit_office.h"
#include "program_state.h"
#include "register/register_fixture.h"
#include "test_dir.h"

namespace tarvo {
namespace {

// Every test starts from reset program state, with the office's stub bound and healthy on slot 1
// and debug mode "0". The terminal number set here is sent as the terminal parameter of every
// request.
class DepositRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProgramState();
        // Stops the test at once if the stub could not bind, because every step after this one
        // talks to it.
        ASSERT_TRUE(office.stub.Bound());
        UseTerminalFolder(dir.Path());
        gTerminalNumber = "1234567";
        gSettings.gDebugMode = "0";
        // The stub and the program's server slot must both be 1 for requests to reach this office.
        office.stub.UseAsSlot(1);
        gConstants.servers.gServerSlot = 1;
        office.Healthy();
        // The default stop_token has no stop state, so this sender's calls are never cancelled;
        // only the 3000 ms limit ends them.
        send = Deposit_BackOfficeSender(3000, std::stop_token());
    }
    void TearDown() override {
        ProgramLog().Close();
        ResetProgramState();
    }
    // A valid cash entry whose site 12 and employee 42 are digits, as the values placed unquoted
    // in SQL must be; tests copy it and change one field.
    static DepositEntry Entry() {
        DepositEntry e;
        e.number = "4711";
        e.date = "03-15-2026";
        e.amount = "250.5";
        e.code = "10010";
        e.cash = true;
        e.record = "77";
        e.site = "12";
        e.employee = "42";
        return e;
    }

    TestDir dir;
    DepositOffice office;
    DepositSender send;
};

TEST_F(DepositRecordsTest, ANewDepositSendsTheSequenceTheMasterAndLineOneWordForWord) {
    const DepositResult r = Deposit_SaveNew(Entry(), send);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.newId, "9001");
    EXPECT_EQ(r.lineNumber, 1);
    // The sequence select goes out as task 300 and both inserts go out as task 301, in that order.
    EXPECT_EQ(office.Tasks(), (std::vector<int>{300, 301, 301}));
    EXPECT_EQ(office.Sql(),
              (std::vector<std::string>{
                  "select Terrol_Log_Sequence.Nextval record_Id from dual",
                  "Insert into tbl_RTS_MAS (RECORD_Id, Site_Id, Process_Order_Emp_Id, Entry_Id, "
                  "Deposit_Date,DEPOSIT_NUM,IS_CASH)  Values('9001',12,42      ,42      ,to_DATE('03-15-2026',"
                  "'mm-dd-yyyy'),'4711','1 ')",
                  "Insert into tbl_RTS_dtl (LINE_nO, deposit_num,AMOUNT , ACCOUNT_ID, site_id)  "
                  "Values('1',Trim('4711'),'250.5','10010',12)"}));
    const DispatcherCall call = office.stub.LastCall();
    // The parameter names are checked in the order they were sent.
    EXPECT_EQ(call.Keys(), (std::vector<std::string>{"task", "terminal", "debugmode", "data"}));
    EXPECT_EQ(call.Param("terminal"), "1234567");
}

TEST_F(DepositRecordsTest, ANonCashDepositIsSentWithZeroAndABlank) {
    DepositEntry e = Entry();
    e.cash = false;
    ASSERT_TRUE(Deposit_SaveNew(e, send).Ok());
    // A non-cash entry differs from the cash one only in the IS_CASH value.
    EXPECT_NE(office.Sql().at(1).find(",'4711','0 ')"), std::string::npos) << office.Sql().at(1);
}

// Shows the doubled quote in the quoted master value, inside Trim in the line insert, and in the
// select built by DepositSql_MasterSelect, where the site is also quoted.
TEST_F(DepositRecordsTest, AQuoteInADepositNumberIsDoubledInEveryText) {
    DepositEntry e = Entry();
    e.number = "47'11";
    ASSERT_TRUE(Deposit_SaveNew(e, send).Ok());
    EXPECT_NE(office.Sql().at(1).find(",'47''11','1 ')"), std::string::npos);
    EXPECT_NE(office.Sql().at(2).find("Trim('47''11')"), std::string::npos);
    EXPECT_EQ(DepositSql_MasterSelect("a'b", "12"),
              "select * from tbl_RTs_MAs where trim(deposit_num)=Trim('a''b') and site_id='12'");
}

TEST_F(DepositRecordsTest, AnAddedLineIsNumberedAfterTheHighest) {
    const DepositResult r = Deposit_AddLine(Entry(), send);
    EXPECT_TRUE(r.Ok());
    // Adding a line sends no sequence and no master insert. It asks max(line_no) for the deposit
    // at its site and inserts at one past the answer, here 3.
    EXPECT_EQ(r.lineNumber, 3);
    EXPECT_EQ(office.Sql(),
              (std::vector<std::string>{
                  "select max(line_no) from tbl_RTs_DTL where trim(deposit_num)=Trim('4711') and site_id='12'",
                  "Insert into tbl_RTS_dtl (LINE_nO, deposit_num,AMOUNT , ACCOUNT_ID, site_id)  "
                  "Values('3',Trim('4711'),'250.5','10010',12)"}));

    // A deposit without lines yet: max() is empty, the line is 1.
    office.Answer(DepositOffice::kHighest, DepositRowsReply({{""}}));
    EXPECT_EQ(Deposit_AddLine(Entry(), send).lineNumber, 1);
}

// A deposit database that keeps the lines it is sent, column by column as
// the insert names them, and answers the highest-line select from them with
// its where clause as written (a line without a site has none, as in SQL).
class StoringLinesOffice {
public:
    // Binds its stub as slot 1, so senders built afterwards reach this store. The handler passes
    // only the data parameter, which holds the SQL text, to Answer.
    StoringLinesOffice() {
        stub.UseAsSlot(1);
        stub.SetHandler([this](const DispatcherCall& call) { return Answer(call.Param("data")); });
    }
    DispatcherStub stub;

private:
    using Row = std::map<std::string, std::string>;
    // Each char is cast to unsigned char first, because std::tolower needs a non-negative value
    // for bytes above 127.
    static std::string Lower(std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }
    // Strips one trim( ) wrapper, matched without regard to case, and then one pair of outer
    // single quotes. For example, " Trim('4711') " gives 4711. Doubled quotes inside the value are
    // kept as they are.
    static std::string Unquoted(std::string v) {
        v = Trim(v);
        if (Lower(v).rfind("trim(", 0) == 0 && v.back() == ')') v = Trim(v.substr(5, v.size() - 6));
        if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'') v = v.substr(1, v.size() - 2);
        return Trim(v);
    }
    // Splits on commas that are outside quotes and outside parentheses. A doubled quote toggles
    // the quoted flag twice and so leaves it unchanged. For example, "'1',Trim('4711'),12" gives
    // three parts.
    static std::vector<std::string> Split(const std::string& list) {
        std::vector<std::string> out;
        int depth = 0;
        bool quoted = false;
        std::string cur;
        for (char c : list) {
            if (c == '\'') quoted = !quoted;
            if (!quoted && c == '(') ++depth;
            if (!quoted && c == ')') --depth;
            if (!quoted && depth == 0 && c == ',') {
                out.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        out.push_back(cur);
        return out;
    }
    // The value a condition "column=value" of the where clause asks for.
    static std::optional<std::string> Condition(const std::string& sql, const std::string& column) {
        const std::string low = Lower(sql);
        const std::size_t at = low.find(column + "=");
        if (at == std::string::npos) return std::nullopt;
        std::size_t from = at + column.size() + 1, end = from;
        int depth = 0;
        bool quoted = false;
        for (; end < sql.size(); ++end) {
            const char c = sql[end];
            if (c == '\'') quoted = !quoted;
            if (!quoted && c == '(') ++depth;
            if (!quoted && c == ')' && --depth < 0) break;
            if (!quoted && depth == 0 && c == ' ') break;
        }
        return Unquoted(sql.substr(from, end - from));
    }
    // Handles two statement forms by prefix. A line insert is stored as a row, and a highest-line
    // select is answered from the stored rows. Any other SQL gets an empty body.
    DispatcherAnswer Answer(const std::string& sql) {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::string low = Lower(sql);
        if (low.rfind("insert into tbl_rts_dtl", 0) == 0) {
            // The column list runs from the first '(' to the first ')'. The values run from just
            // after "values(" to the last ')' of the statement.
            const std::size_t open = sql.find('('), close = sql.find(')');
            const std::size_t values = low.find("values(");
            const auto columns = Split(sql.substr(open + 1, close - open - 1));
            const auto given = Split(sql.substr(values + 7, sql.rfind(')') - values - 7));
            // A count mismatch is answered with a result other than kDepositDone, and no row is
            // kept.
            if (columns.size() != given.size()) return {200, "<result>column count</result>"};
            Row row;
            // The row maps each lowercased, trimmed column name to its unquoted value. For
            // example, Trim('4711') is stored under deposit_num as 4711.
            for (std::size_t i = 0; i < columns.size(); ++i) row[Lower(Trim(columns[i]))] = Unquoted(given[i]);
            lines_.push_back(row);
            return {200, kDepositDone};
        }
        if (low.rfind("select max(line_no) from tbl_rts_dtl", 0) == 0) {
            const auto number = Condition(sql, "trim(deposit_num)");
            const auto site = Condition(sql, "site_id");
            long top = 0;
            bool any = false;
            for (const Row& r : lines_) {
                // A condition missing from the where clause is not applied. A row without the
                // asked column fails that condition.
                if (number && (!r.count("deposit_num") || r.at("deposit_num") != *number)) continue;
                if (site && (!r.count("site_id") || r.at("site_id") != *site)) continue;
                top = std::max(top, std::stol(r.at("line_no")));
                any = true;
            }
            return {200, DepositRowsReply({{any ? std::to_string(top) : ""}})};
        }
        return {200, ""};
    }
    // Guards lines_ across handler calls.
    std::mutex mutex_;
    std::vector<Row> lines_;
};

// Lines added one after another to a deposit number follow each other, as
// a database that stores what it is sent counts them; another site's
// deposit of the same number has its own lines.
TEST_F(DepositRecordsTest, AddedLinesFollowEachOtherInADatabaseThatKeepsThem) {
    StoringLinesOffice db;
    ASSERT_TRUE(db.stub.Bound());
    // Built after db, so its requests go to db's stub on slot 1.
    const DepositSender toDb = Deposit_BackOfficeSender(3000, std::stop_token());
    std::vector<int> numbers;
    // On the empty store max() is empty, so the first line is 1. Each later call sees its own
    // insert, which gives 2 and then 3.
    for (int k = 0; k < 3; ++k) numbers.push_back(Deposit_AddLine(Entry(), toDb).lineNumber);
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
    DepositEntry other = Entry();
    other.site = "13";
    // Site 13 has no lines yet, so its first line is 1 even though the deposit number is the same.
    EXPECT_EQ(Deposit_AddLine(other, toDb).lineNumber, 1);
    // Site 12 still has lines up to 3, so the next line is 4.
    EXPECT_EQ(Deposit_AddLine(Entry(), toDb).lineNumber, 4);
    // Binds the fixture's office as slot 1 again, since db's constructor had taken that slot.
    office.stub.UseAsSlot(1);
}

TEST_F(DepositRecordsTest, AModifySendsTheUpdateOfTheRecord) {
    EXPECT_TRUE(Deposit_Modify(Entry(), send).Ok());
    // Only amount and account change. The row is chosen by site and record id, both quoted.
    EXPECT_EQ(office.Sql(), (std::vector<std::string>{"update tbl_RTS_MAS set Amount='250.5', Account_Id='10010' "
                                                      "WHERE Site_Id='12' AND record_id='77'"}));
}

TEST_F(DepositRecordsTest, ARecordIsReadForTheModify) {
    // The row's columns come in the select's order. Its first column, RECORD_ID, fills rec.number
    // and its fifth fills rec.code.
    office.Answer(DepositOffice::kRecord, DepositRowsReply({{"4711", "03-15-2026", "99.95", "42", "20020"}}));
    // The SQL shows the leading space dropped and the trailing one kept in the quoted value. The
    // trim on both sides of the comparison absorbs the trailing space.
    const DepositRecord rec = Deposit_FindRecord(" 77 ", send);
    EXPECT_TRUE(rec.result.Ok());
    EXPECT_EQ(rec.number, "4711");
    EXPECT_EQ(rec.date, "03-15-2026");
    EXPECT_EQ(rec.amount, "99.95");
    EXPECT_EQ(rec.code, "20020");
    EXPECT_EQ(office.Sql().at(0),
              "select RECORD_ID, TO_CHAR(deposit_Date,'MM-DD-YYYY'), amount,process_order_emp_id,account_id from "
              "tbl_RTS_act  where trim(record_id)=trim('77 ')");

    // A reply with no rows gives NotFound rather than an empty record.
    office.Answer(DepositOffice::kRecord, DepositRowsReply({}));
    EXPECT_EQ(Deposit_FindRecord("78", send).result.failure, DepositFailure::NotFound);
}

// Every failure the back office can give, and where the operation stops.
TEST_F(DepositRecordsTest, FailuresStopTheOperationAtTheirStep) {
    // requests counts the statements the office received. newId is 9001 only when the failure
    // comes after the master insert has gone through.
    struct Case {
        const char* what;
        const char* prefix;
        std::string answer;
        bool addLine;  // else a new deposit
        DepositFailure failure;
        std::size_t requests;  // sent before it stopped
        const char* newId;
    };
    // For example, a highest line of 100 is refused as TooManyLines before any insert, after one
    // request. The sequence failures include a reply with no body and a body that is not base64.
    const std::vector<Case> cases = {
        {"sequence without rows", DepositOffice::kSequence, DepositRowsReply({}), false, DepositFailure::NoSequence, 1,
         ""},
        {"sequence reply without a body", DepositOffice::kSequence, "<record count>1</record count>", false,
         DepositFailure::NoSequence, 1, ""},
        {"sequence body not base64", DepositOffice::kSequence, "<body>\r\n@@@@</body>", false,
         DepositFailure::NoSequence, 1, ""},
        {"empty master insert reply", DepositOffice::kMasterInsert, "", false, DepositFailure::MasterEmpty, 2, ""},
        {"master insert without success", DepositOffice::kMasterInsert, "<result>ORA-00001</result>", false,
         DepositFailure::MasterNotSuccessful, 2, ""},
        {"empty line insert reply", DepositOffice::kLineInsert, "", false, DepositFailure::LineEmpty, 3, "9001"},
        {"line insert without success", DepositOffice::kLineInsert, "<result>failed</result>", false,
         DepositFailure::LineNotSuccessful, 3, "9001"},
        {"highest line without rows", DepositOffice::kHighest, DepositRowsReply({}), true,
         DepositFailure::NoHighestLine, 1, ""},
        {"highest line not a number", DepositOffice::kHighest, DepositRowsReply({{"x"}}), true,
         DepositFailure::NoHighestLine, 1, ""},
        {"a hundred lines already", DepositOffice::kHighest, DepositRowsReply({{"100"}}), true,
         DepositFailure::TooManyLines, 1, ""},
        {"added line without success", DepositOffice::kLineInsert, "<result></result>", true,
         DepositFailure::LineNotSuccessful, 2, ""},
        {"server error", DepositOffice::kSequence, "", false, DepositFailure::Transfer, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own office, so one case's swapped answer cannot reach the next.
        DepositOffice fresh;
        fresh.Healthy();
        // Only the server error case answers with status 500, which is reported as a Transfer
        // failure rather than as an empty reply.
        fresh.Answer(c.prefix, c.answer, std::string(c.what) == "server error" ? 500 : 200);
        const DepositSender sender = Deposit_BackOfficeSender(3000, std::stop_token());
        const DepositResult r = c.addLine ? Deposit_AddLine(Entry(), sender) : Deposit_SaveNew(Entry(), sender);
        EXPECT_EQ(r.failure, c.failure);
        EXPECT_EQ(r.newId, c.newId);
        EXPECT_EQ(fresh.Sql().size(), c.requests);
    }
}

TEST_F(DepositRecordsTest, ATimeOutIsATransferFailure) {
    // The office holds the sequence reply for 2000 ms while this sender allows only 300 ms. The
    // result is Transfer, with the error text filled in.
    office.Stall(DepositOffice::kSequence, 2000);
    const DepositResult r = Deposit_SaveNew(Entry(), Deposit_BackOfficeSender(300, std::stop_token()));
    EXPECT_EQ(r.failure, DepositFailure::Transfer);
    EXPECT_FALSE(r.error.empty());
}

TEST_F(DepositRecordsTest, ValuesThatWouldStandUnquotedMustBeDigits) {
    // Each case starts again from Entry() and changes one field. The cases are a site that is not
    // digits, an empty site, an employee with a comma, and a nine-digit employee one past the
    // eight-character padding.
    const std::vector<std::pair<const char*, DepositEntry>> bad = [] {
        std::vector<std::pair<const char*, DepositEntry>> v;
        DepositEntry e = Entry();
        e.site = "12 or 1=1";
        v.emplace_back("site", e);
        e = Entry();
        e.site = "";
        v.emplace_back("no site", e);
        e = Entry();
        e.employee = "4,2";
        v.emplace_back("employee", e);
        e = Entry();
        e.employee = "123456789";
        v.emplace_back("employee too long", e);
        return v;
    }();
    for (const auto& [what, e] : bad) {
        SCOPED_TRACE(what);
        EXPECT_EQ(Deposit_SaveNew(e, send).failure, DepositFailure::BadValue);
    }
    DepositEntry e = Entry();
    e.record = "7'7";
    EXPECT_EQ(Deposit_Modify(e, send).failure, DepositFailure::BadValue);
    EXPECT_EQ(Deposit_FindRecord("1 or 1=1", send).result.failure, DepositFailure::BadValue);
    // No statement reached the office for any of these, so the values are checked before anything
    // is sent.
    EXPECT_TRUE(office.Sql().empty());
}

class DepositTicketFetchTest : public DepositRecordsTest {
protected:
    void SetUp() override {
        DepositRecordsTest::SetUp();
        office.Answer(DepositOffice::kMaster,
                      DepositRowsReply({{"9001", "12", "42      ", "42      ", "03-15-2026", "4711", "1 "}}));
        office.Answer(DepositOffice::kLines, DepositRowsReply({{"1", "1", "4711", "250.5", "10010", "12"},
                                                               {"2", "2", "4711", "49.5", "20020", "12"}}));
        office.Answer(DepositOffice::kBank, DepositRowsReply({{"000123", "First Bank", "FB01", "Main Street"}}));
        office.Answer(DepositOffice::kRevenue,
                      DepositRowsReply({{"12", "10010", "AG1", "T1", "F1", "2026", "10010", "C1", "FIPS1"}}));
    }
};

TEST_F(DepositTicketFetchTest, FetchesTheDepositItsLinesBankAndRevenueRows) {
    const DepositTicketData t = Deposit_FetchTicket("4711", "12", send);
    ASSERT_TRUE(t.result.Ok());
    // The master row gives the employee padded with blanks, and the ticket holds it trimmed to
    // "42".
    EXPECT_EQ(t.employee, "42");
    EXPECT_EQ(t.date, "03-15-2026");
    EXPECT_EQ(t.accountId, "000123");
    EXPECT_EQ(t.accountName, "First Bank");
    EXPECT_EQ(t.accountCode, "FB01");
    EXPECT_EQ(t.siteDescription, "Main Street");
    ASSERT_EQ(t.lines.size(), 2u);
    EXPECT_EQ(t.lines[1].amount, "49.5");
    EXPECT_EQ(t.lines[1].code, "20020");
    // Column is zero-based, so 2 is the third value of the revenue row.
    EXPECT_EQ(t.lines[1].revenue.Column(2), "AG1");
    const auto sql = office.Sql();
    // There are five statements: master, lines, bank with site, and then one revenue select per
    // line in line order. The last one uses the second line's code.
    ASSERT_EQ(sql.size(), 5u);
    EXPECT_EQ(sql[1], "select * from tbl_RTS_dtl where trim(deposit_num)=Trim('4711')");
    EXPECT_EQ(sql[2], "select A.account_id,A.account_name,A.account_code ,B.site_description from tbl_RTS_bank A, "
                      "tbl_site B where A.site_Id=12 and A.site_Id=B.site_id");
    EXPECT_EQ(sql[4], "select * from tbl_RTS_Rev where site_Id=12 and trim(rev_code)='20020'");
}

TEST_F(DepositTicketFetchTest, MissingRowsAndTooManyLinesAreFailures) {
    std::vector<std::vector<std::string>> many;
    // 101 line rows, while the two rows of SetUp pass, so 101 lines are refused as TooManyLines.
    for (int i = 1; i <= 101; ++i) many.push_back({std::to_string(i), std::to_string(i), "4711", "1", "10010"});
    struct Case {
        const char* what;
        const char* prefix;
        std::string answer;
        DepositFailure failure;
    };
    const std::vector<Case> cases = {
        {"no master", DepositOffice::kMaster, DepositRowsReply({}), DepositFailure::NotFound},
        {"no lines", DepositOffice::kLines, DepositRowsReply({}), DepositFailure::DetailsNotFound},
        {"101 lines", DepositOffice::kLines, DepositRowsReply(many), DepositFailure::TooManyLines},
        {"site not found", DepositOffice::kBank, DepositRowsReply({}), DepositFailure::SiteNotFound},
        {"revenue row missing", DepositOffice::kRevenue, DepositRowsReply({}), DepositFailure::RevenueNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        office.Answer(c.prefix, c.answer);
        EXPECT_EQ(Deposit_FetchTicket("4711", "12", send).result.failure, c.failure);
        // This also resets program state and builds a new sender before the next case.
        SetUp();  // the sound answers again
    }
}

}  // namespace
}  // namespace tarvo
