// The web-shop order import against two real FTP shop servers (pyftpdlib on
// 127.0.0.1) and the dispatcher stand-in: what reaches the back office, in
// which order and how often, the files kept in the program folder, the
// journal that lets a stopped import resume, and the printed log.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "backoffice/dispatcher_stub.h"
#include "config/constants.h"
#include "log_events.h"
#include "online/online_services.h"
#include "online/web_orders.h"
#include "platform/background_runner.h"
#include "print/printer_output.h"
#include "register/key_fixture.h"
#include "register/register_keys.h"
#include "test_ftp.h"
#include "test_net.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes. A file that cannot be opened yields an empty string, because
// the stream iterator starts at its end.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteFile(const std::string& path, const std::string& bytes) {
    // Creates every missing parent folder first, so a shop path several folders deep under a
    // server root can be written in one call. An existing file is overwritten.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}
std::string Tag(const std::string& name, const std::string& value) {
    // Wraps a value in an opening and a closing tag, the way the back office answers. For example,
    // Tag("order number", "O1") gives <order number>O1</order number>.
    return "<" + name + ">" + value + "</" + name + ">";
}

// One export line: the columns the import reads, TAB-separated (37 columns).
std::string ExportLine(const std::string& order, const std::string& product, const std::string& total,
                       const std::string& tax = "", const std::string& charge = "", const std::string& last = "Smith") {
    // Every column starts empty. The expected payloads below show what the import reads: ship name
    // is c[5] then c[4], ship address c[10] then c[7], name c[16] then c[15], and product, unit
    // price, quantity, tax, charge and total are c[26], c[29], c[30], c[34], c[35] and c[36].
    std::vector<std::string> c(37);
    c[0] = order;
    c[4] = "Ann";  // ship-to first name (column 5); column 6 the last
    c[5] = last;
    c[7] = "Apt 4";
    c[10] = "12 Elm St";
    c[11] = "Laval";
    c[12] = "QC";
    c[13] = "H7A1A1";
    c[15] = "Bob";
    // One argument sets both last names, so giving each order its own last name makes every one of
    // its requests differ.
    c[16] = last;
    c[17] = "bob@example.com";
    c[26] = product;
    c[29] = "2.5";
    c[30] = "3";
    c[34] = tax;
    c[35] = charge;
    c[36] = total;
    std::string line;
    // Puts a TAB between columns and none after the last, so 37 columns give 36 TABs and no line
    // end. Callers add \r\n or \n.
    for (std::size_t i = 0; i < c.size(); ++i) line += (i ? "\t" : "") + c[i];
    return line;
}

const char* const kRemote = "mivadata/%s/Merchant2/00000001/export/orders.dat";
std::string RemotePath(const std::string& root, const std::string& domain) {
    char b[200];
    // The domain fills the %s. For example, RemotePath(root, "garden.example") gives
    // root/mivadata/garden.example/Merchant2/00000001/export/orders.dat, the file the import takes
    // from that shop.
    std::snprintf(b, sizeof b, kRemote, domain.c_str());
    return root + "/" + b;
}

// Each test gets a logged-in register with one cashier, two shop servers and a back office stub.
// Every request is answered by Answer, and the import's background work finishes only when Import
// pumps the runner.
class WebOrdersTest : public KeyTest {
protected:
    void SetUp() override {
        KeyTest::SetUp();
        LoggedIn();
        AddCashier("1111", "42", "Dana", 1);
        // Selects the cashier just added. Its second field, 42, is what order requests carry as
        // the employee.
        gReg.gCashierIndex = 1;
        // Both shop servers and the stub must be listening before the program is pointed at them.
        ASSERT_TRUE(office.Bound());
        ASSERT_TRUE(shop1.Running());
        ASSERT_TRUE(shop2.Running());
        // The stub takes slot 1 and the program uses slot 1, so every back office request reaches
        // Answer.
        office.UseAsSlot(1);
        gConstants.servers.gServerSlot = 1;
        gTerminalNumber = "1234567";
        // Sent as the flag parameter of the first request only, as the first test checks.
        gSettings.gOnlineParameter644 = "7";
        Reg().services.online = &online;
        // A manual runner: completions of work the import posts run only when the runner is
        // pumped, which Import and TearDown do.
        Reg().runner = &runner;
        gSettings.gExtrasPageOn = true;
        BSys_Click(CurrentSale(), 3);  // the Online page: its keys are captioned, so unlocking enables them
        // Tarvo.ini is read from this folder, and fetched order files are kept under WebOrders in
        // it.
        Reg().programFolder = dir.Path();
        // Shop 2's password is not the one its server takes: its login is refused.
        WriteFile(
            dir.Path() + "/Tarvo.ini",
            "[Tarvo]\r\nTerminalNumber=1234567\r\nShop1Host=" + shop1.Host() +
                "\r\nShop1User=shop\r\nShop1Password=quolma\r\nShop1Label=Garden\r\nShop1Domain=garden.example\r\n"
                "Shop2Host=" +
                shop2.Host() +
                "\r\nShop2User=shop\r\nShop2Password=wrong\r\nShop2Label=Books\r\nShop2Domain=books.example\r\n");
        ::chmod((dir.Path() + "/Tarvo.ini").c_str(), 0600);
        // Every dispatcher call goes through Answer, which records it and chooses the reply.
        office.SetHandler([this](const DispatcherCall& call) { return Answer(call); });
    }
    void TearDown() override {
        // Pumps any work still queued, for up to five seconds, before the runner is unset, so no
        // completion is left waiting on a runner the register no longer holds.
        runner.RunUntilIdle(5000);
        Reg().runner = nullptr;
        KeyTest::TearDown();
    }

    // The back office: numbers for each request, a fault where the test asks.
    DispatcherAnswer Answer(const DispatcherCall& call) {
        // The same mutex guards answered when Answered reads it.
        std::lock_guard<std::mutex> lock(mutex);
        const int task = call.Task();
        const std::string data = call.Param("data");
        // seen counts every call, the failing one too, while answered lists only calls that got a
        // 200. With failAt 7 and one-line orders, order 1 is calls 1 to 4 and order 2's client and
        // order are 5 and 6, so call 7 is order 2's receipt.
        ++seen;
        // failAt -1 never matches, because seen is at least 1 here.
        if (seen == failAt) return {500, "down"};
        answered.push_back(std::to_string(task) + " " + data);
        switch (task) {
        // Task 2 (client) gets C1, C2 and so on in call order, or an empty body when emptyClient
        // is set. Task 3 (order) gets O1, O2 and so on. Receipts and lines always get the same
        // answer.
        case 2: return {200, emptyClient ? "" : Tag("client number", "C" + std::to_string(++clients))};
        case 3: return {200, Tag("order number", "O" + std::to_string(++orders))};
        case 5: return {200, Tag("receipt number", "R1")};
        case 4: return {200, Tag("order line", "1")};
        default: return {200, ""};
        }
    }
    // Key 21 and every step after it; the bytes printed.
    std::string Import() {
        // Any printer type other than Off makes the import print its log, which the capture below
        // takes.
        gSettings.gPrinterType = PrinterType::Com1;
        std::string printed;
        {
            PrinterCapture capture;
            gReg.gKeyPage = KeyPage::Extras;
            gSettings.gExtrasPageOn = true;
            // Key 21 starts the import as background work, so soft key 6 stays locked until the
            // runner has been pumped.
            mDept_Click(CurrentSale(), 21);
            EXPECT_FALSE(screen.Enabled(SoftKeyId(6))) << "keys locked during the import";
            // Pumps until every step and completion has run, for up to a minute.
            EXPECT_TRUE(runner.RunUntilIdle(60000));
            printed = capture.bytes;
        }
        // Once the capture has ended, the printer is let go and switched off, and the keys must be
        // unlocked again.
        Printer_Abandon();
        gSettings.gPrinterType = PrinterType::Off;
        EXPECT_TRUE(screen.Enabled(SoftKeyId(6)));
        return printed;
    }
    std::vector<std::string> Answered() {
        std::lock_guard<std::mutex> lock(mutex);
        return answered;
    }
    // Lists only the kept .txt order files, sorted by path, so journals and .download copies are
    // left out. A missing WebOrders folder gives an empty list.
    std::vector<fs::path> Kept() const {
        std::vector<fs::path> out;
        if (!fs::exists(dir.Path() + "/WebOrders")) return out;
        for (const auto& e : fs::directory_iterator(dir.Path() + "/WebOrders"))
            if (e.path().extension() == ".txt") out.push_back(e.path());
        std::sort(out.begin(), out.end());
        return out;
    }

    // Declared before shop1 and shop2 because members are built in declaration order and each
    // server is given its root's path. Both servers accept the same user and password.
    TestDir root1, root2;
    LocalFtpServer shop1{root1.Path(), "shop", "quolma"};
    LocalFtpServer shop2{root2.Path(), "shop", "quolma"};
    DispatcherStub office;
    ManualRunner runner;
    OnlineServices online;
    std::mutex mutex;
    std::vector<std::string> answered;
    // clients and orders number the C and O answers. failAt is the one-based call that gets the
    // 500.
    int seen = 0, failAt = -1, clients = 0, orders = 0;
    bool emptyClient = false;
};

TEST_F(WebOrdersTest, EachOrderGoesToTheBackOfficeOnceInItsOrderAndTheLogIsPrinted) {
    // A header line, then order 1001 twice in a row (one client, order and receipt, with two
    // lines), then 1002 with a blank total and a tax of " 0 ", then 1001 again. Line ends mix \r\n
    // and \n.
    const std::string file = "header\r\n" + ExportLine("1001", "P1", "100", "7.5", "5") + "\r\n" +
                             ExportLine("1001", "P2", "100", "7.5", "5") + "\n" + ExportLine("1002", "P3", "", " 0 ") +
                             "\r\n" + ExportLine("1001", "P4", "20") + "\r\n";
    WriteFile(RemotePath(root1.Path(), "garden.example"), file);
    const std::string printed = Import();

    const std::string ship = "<ship name>Smith Ann</ship name><ship address>12 Elm St Apt 4</ship address>"
                             "<ship city>Laval</ship city><ship state>QC</ship state><ship zip code>H7A1A1</ship zip "
                             "code><name>Smith Bob</name><email>bob@example.com</email>";
    // The subtotal is total minus tax and charge: 100 - 7.5 - 5 = 87.5. With no total it is 0. A
    // tax of 0 gives territory 121, where 7.5 or no tax gives 100. Empty columns send no tag.
    EXPECT_EQ(Answered(),
              (std::vector<std::string>{
                  "2 " + ship + "<territory id>100</territory id>",
                  "3 <client>C1</client><clientpo>1001</clientpo><tax1>7.5</tax1><charge1>5</charge1><total>100</total>"
                  "<subtotal>87.5</subtotal><employee>42</employee><payment status>4</payment status><type>11</type>",
                  "5 <description>Upload from Miva</description><amount>100</amount><order number>O1</order number>",
                  "4 <order number>O1</order number><product number>P1</product number><unit price>2.5</unit "
                  "price><order quantity>3</order quantity>",
                  "4 <order number>O1</order number><product number>P2</product number><unit price>2.5</unit "
                  "price><order quantity>3</order quantity>",
                  "2 " + ship + "<territory id>121</territory id>",
                  "3 <client>C2</client><clientpo>1002</clientpo><tax1> 0 </tax1><subtotal>0</subtotal>"
                  "<employee>42</employee><payment status>4</payment status><type>11</type>",
                  "5 <description>Upload from Miva</description><amount>0</amount><order number>O2</order number>",
                  "4 <order number>O2</order number><product number>P3</product number><unit price>2.5</unit "
                  "price><order quantity>3</order quantity>",
                  // the same order number again after another: a new client, order and receipt
                  "2 " + ship + "<territory id>100</territory id>",
                  "3 <client>C3</client><clientpo>1001</clientpo><total>20</total><subtotal>20</subtotal>"
                  "<employee>42</employee><payment status>4</payment status><type>11</type>",
                  "5 <description>Upload from Miva</description><amount>20</amount><order number>O3</order number>",
                  "4 <order number>O3</order number><product number>P4</product number><unit price>2.5</unit "
                  "price><order quantity>3</order quantity>",
              }));
    const auto calls = office.Calls();
    ASSERT_FALSE(calls.empty());
    // Only the first request carries flag, taken from parameter 644. The next request has the same
    // keys without it.
    EXPECT_EQ(calls[0].Keys(), (std::vector<std::string>{"task", "terminal", "debugmode", "flag", "data"}));
    EXPECT_EQ(calls[0].Param("flag"), "7");
    EXPECT_EQ(calls[1].Keys(), (std::vector<std::string>{"task", "terminal", "debugmode", "data"}));

    // The shop's file: kept under the program folder, gone from the shop.
    const auto kept = Kept();
    // One file is kept, byte for byte as the shop held it, and it is removed from the shop.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].filename().string(), "120910301.txt");
    EXPECT_EQ(ReadAll(kept[0].string()), file);
    EXPECT_FALSE(fs::exists(RemotePath(root1.Path(), "garden.example")));
    struct stat st;
    // A journal sits beside the kept file, with mode 0600, and ends with END once the file is
    // done.
    ASSERT_EQ(::stat((kept[0].string() + ".journal").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadAll(kept[0].string() + ".journal").substr(ReadAll(kept[0].string() + ".journal").size() - 5),
              "END\r\n");

    // Garden logs in. Books is refused because its password in Tarvo.ini differs from its
    // server's.
    for (const std::string& line :
         std::vector<std::string>{"             COMMUNICATION LOG\r\n", "Date: 12/09/2026       Time: 10:30\r\n",
                                  "Successfully connected to Garden server\r\n",
                                  "Order file successfully retrieved as " + kept[0].string() + "\r\n",
                                  "Error: Unable to connect to Books server\r\n"})
        EXPECT_NE(printed.find(line), std::string::npos) << line << "\n" << printed;
    // The written log must hold neither shop's password.
    const std::string log = LogText(ReadAll(gConstants.paths.gFilesPath + ".LOG"));
    EXPECT_EQ(log.find("quolma"), std::string::npos) << "no shop password in the log";
    EXPECT_EQ(log.find("wrong"), std::string::npos);
}

// A request that reached the back office and got no answer back (here its
// error page) may have been done there: it is never sent again. The file
// stops there; its order is named at once, in the printed log and on the
// message line, for a person to check, with the orders left for the next
// import, which sends them; nothing reaches the back office twice.
TEST_F(WebOrdersTest, ARequestWithoutItsAnswerIsNeverSentAgainItsOrderIsNamedForChecking) {
    std::string file = "header\r\n";
    // Orders 501 to 504, one line each. Their distinct last names make every client request
    // differ, so the set check below can tell a resend from a new request.
    for (int k = 1; k <= 4; ++k)
        file += ExportLine(std::to_string(500 + k), "P" + std::to_string(k), "10", "", "", "S" + std::to_string(k)) +
                "\r\n";
    WriteFile(RemotePath(root1.Path(), "garden.example"), file);
    failAt = 7;  // order 2's cash receipt
    std::string printed = Import();
    EXPECT_NE(printed.find("Error: Unable to send message to server - Operation aborted\r\n"
                           "Error: Order 502 stopped: its cash receipt was sent and no answer was kept - check the "
                           "order at the back office\r\n"
                           "Orders left: 2 - run the import again to send them\r\n"),
              std::string::npos)
        << printed;
    // Order 1's four requests plus order 2's client and order. The failed receipt is counted in
    // seen but not in answered.
    EXPECT_EQ(Answered().size(), 6u) << "order 1 whole, order 2's client and order";
    EXPECT_NE(printed.find("Orders to check: 1\r\nOrders imported: 1\r\n"), std::string::npos) << printed;
    // The message line names the order to check and how many orders are left.
    EXPECT_EQ(MessageLine(), "Error: Import Stopped - Check Order 502, 2 Orders Left");
    EXPECT_NE(LogText(ReadAll(gConstants.paths.gFilesPath + ".LOG"))
                  .find("Error: Import Stopped - Check Order 502, 2 Orders Left"),
              std::string::npos);

    // The shop has nothing new; the file left part-way goes on after order 2.
    failAt = -1;
    // The shop has no new file, so this run goes on in the kept file from order 503.
    printed = Import();
    const auto sent = Answered();
    // 6 from the first run plus four each for 503 and 504. Order 502's line is never sent.
    EXPECT_EQ(sent.size(), 14u);
    std::set<std::string> unique(sent.begin(), sent.end());
    EXPECT_EQ(unique.size(), sent.size()) << "every request answered once";
    // The 14 answered calls plus the one call that got the 500.
    EXPECT_EQ(office.Calls().size(), 15u) << "the back office saw each request once (the receipt of 502 too)";
    for (const std::string& request : sent)
        EXPECT_EQ(request.find("<amount>10</amount><order number>O2</order number>"), std::string::npos)
            << "order 502's receipt is not sent again";
    EXPECT_EQ(printed.find("Order 502"), std::string::npos) << "named once, by the run that stopped it\n" << printed;
    EXPECT_NE(printed.find("Orders imported: 2\r\n"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("Orders left"), std::string::npos) << printed;
    EXPECT_EQ(MessageLine(), "");
    // Still the single kept file, since nothing new was fetched.
    EXPECT_EQ(Kept().size(), 1u);

    // A third import has nothing to do and names nothing again.
    printed = Import();
    // The third run makes no back office call.
    EXPECT_EQ(office.Calls().size(), 15u);
    EXPECT_EQ(printed.find("Order 502"), std::string::npos);
    EXPECT_NE(printed.find("Orders imported: 0\r\n"), std::string::npos);
}

// A back office that cannot be reached saw nothing: the next import sends
// every request, each once, and stops no order.
TEST_F(WebOrdersTest, ABackOfficeNotReachedSeesEveryOrderAtTheNextImport) {
    WriteFile(RemotePath(root1.Path(), "garden.example"),
              "header\r\n" + ExportLine("601", "P1", "10") + "\r\n" + ExportLine("602", "P2", "20") + "\r\n");
    const std::string url = gConstants.servers.gServerUrls[0];
    // A port nothing listens on, so the connection fails before any request reaches the stub.
    ClosedPort closed;
    gConstants.servers.gServerUrls[0] = DispatcherUrl("127.0.0.1:" + std::to_string(closed.Port()));
    std::string printed = Import();
    // Nothing was received, so no order is named for checking and both orders are left for the
    // next run.
    EXPECT_NE(printed.find("Error: Unable to send message to server - Operation aborted\r\n"
                           "Orders left: 2 - run the import again to send them\r\n"),
              std::string::npos)
        << printed;
    EXPECT_EQ(MessageLine(), "Error: Import Stopped - 2 Orders Left");
    // Restored before the second import, which sends 2 orders × 4 requests = 8.
    gConstants.servers.gServerUrls[0] = url;
    printed = Import();
    EXPECT_EQ(Answered().size(), 8u);
    EXPECT_EQ(printed.find("stopped"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Orders imported: 2\r\n"), std::string::npos) << printed;
}

// A journal as the import has always written it, its last line cut short by
// a crash: the next import takes the answers it holds, cuts the piece off and
// writes on at its end (the lines there are never written again).
TEST_F(WebOrdersTest, AJournalLeftByAnEarlierImportIsResumedAndWrittenOnAtItsEnd) {
    const std::string file =
        "header\r\n" + ExportLine("801", "P1", "10") + "\r\n" + ExportLine("802", "P2", "20") + "\r\n";
    const std::string kept = dir.Path() + "/WebOrders/120910291.txt";
    WriteFile(kept, file);
    // Each journal line holds the order's index, a step and a value. A step ending in > records
    // that its task was sent, and the bare step holds the answer. E follows an order's last step,
    // so order 801 is complete here.
    const std::string earlier = "1\tC>\ttask 2\r\n1\tC\tC7\r\n1\tO>\ttask 3\r\n1\tO\tO7\r\n1\tR>\ttask 5\r\n"
                                "1\tR\tR7\r\n1\tL1>\ttask 4\r\n1\tL1\t1\r\n1\tE\t\r\n";
    WriteFile(kept + ".journal", earlier + "2\tC>\tta");
    ::chmod((kept + ".journal").c_str(), 0644);
    // Inode and mode are read now, to show later that the journal was written on in place and its
    // mode set to 0600.
    struct stat before;
    ASSERT_EQ(::stat((kept + ".journal").c_str(), &before), 0);

    const std::string printed = Import();
    const auto sent = Answered();
    // Only order 802's four requests: 801 has its E line, and the cut piece 2\tC>\tta is dropped
    // before 802 starts again.
    ASSERT_EQ(sent.size(), 4u) << "order 801 was done";
    // This fixture numbers clients afresh, so 802 gets C1, not the C7 of the earlier journal.
    EXPECT_EQ(sent[1].substr(0, 48), "3 <client>C1</client><clientpo>802</clientpo><to");
    // The earlier lines, with the cut piece gone, then 802's steps and END.
    EXPECT_EQ(ReadAll(kept + ".journal"),
              earlier + "2\tC>\ttask 2\r\n2\tC\tC1\r\n2\tO>\ttask 3\r\n2\tO\tO1\r\n2\tR>\ttask 5\r\n"
                        "2\tR\tR1\r\n2\tL1>\ttask 4\r\n2\tL1\t1\r\n2\tE\t\r\nEND\r\n");
    struct stat after;
    ASSERT_EQ(::stat((kept + ".journal").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "written on in place, never replaced whole";
    EXPECT_EQ(after.st_mode & 0777, 0600u);
    EXPECT_NE(printed.find("Orders imported: 1\r\n"), std::string::npos) << printed;
}

// The message line shows each step of each order as it starts.
TEST_F(WebOrdersTest, TheMessageLineShowsEachStepAsItStarts) {
    // Records every text given to the message line, after passing each change on to the normal
    // listener.
    struct MessageLineSeen : WindowControlsOnly {
        void ControlChanged(const ControlId& id, const ControlState& state) override {
            WindowControlsOnly::ControlChanged(id, state);
            if (id == kMessageLine) seen.push_back(state.text);
        }
        std::vector<std::string> seen;
    } messages;
    screen.SetListener(&messages);
    WriteFile(RemotePath(root1.Path(), "garden.example"), "header\r\n" + ExportLine("701", "P1", "10") + "\r\n" +
                                                              ExportLine("701", "P2", "10") + "\r\n" +
                                                              ExportLine("702", "P3", "20") + "\r\n");
    Import();
    // Set back before messages goes out of scope at the end of the test.
    screen.SetListener(&windowControls);
    const std::vector<std::string> order = {"Adding New Client...", "Storing New Order...",
                                            "Storing Payment Information...", "Storing Product Information..."};
    // One opening message, the four step messages for each of the two orders, then the line
    // cleared.
    std::vector<std::string> expected = {"Request In Progress ..."};
    for (int k = 0; k < 2; ++k) expected.insert(expected.end(), order.begin(), order.end());
    expected.push_back("");
    // A line of the same order shows the same message again: one change.
    EXPECT_EQ(messages.seen, expected);
    // 701 is a client, an order, a receipt and two lines; 702 is four requests: 5 + 4 = 9.
    EXPECT_EQ(Answered().size(), 9u);
}

TEST_F(WebOrdersTest, AnOrderWhoseClientIsNotSavedSendsNoneOfItsLines) {
    // The lines here end in \n only.
    WriteFile(RemotePath(root1.Path(), "garden.example"),
              "header\n" + ExportLine("9", "P1", "10") + "\n" + ExportLine("9", "P2", "10") + "\n");
    // The client request gets an empty answer, so no client number is saved.
    emptyClient = true;
    const std::string printed = Import();
    // Only the client request goes out. Order 9's order, receipt and both lines do not.
    EXPECT_EQ(Answered(), (std::vector<std::string>{"2 <ship name>Smith Ann</ship name><ship address>12 Elm St Apt "
                                                    "4</ship address><ship city>Laval</ship city><ship state>QC</ship "
                                                    "state><ship zip code>H7A1A1</ship zip code><name>Smith "
                                                    "Bob</name><email>bob@example.com</email><territory "
                                                    "id>100</territory id>"}));
    EXPECT_NE(printed.find("Error: New client not saved for order 9"), std::string::npos);
    EXPECT_NE(LogText(ReadAll(gConstants.paths.gFilesPath + ".LOG")).find("Web order 9: 2 lines not sent"),
              std::string::npos);
}

TEST_F(WebOrdersTest, ShopsWithoutAFileSendNothingAndAnEarlierFileIsNeverReplaced) {
    // Neither shop has a file: Garden reports nothing to fetch and Books still fails to log in.
    std::string printed = Import();
    EXPECT_TRUE(Answered().empty());
    EXPECT_NE(printed.find("No orders present in Garden for retrieval"), std::string::npos);
    EXPECT_NE(printed.find("Error: Unable to connect to Books server"), std::string::npos);

    // A copy left half-fetched by an earlier import is cleared away.
    WriteFile(dir.Path() + "/WebOrders/.download-AbC123", "half");
    // Two fetches in the same minute: the second takes the next free name.
    const std::string first = "header\r\n" + ExportLine("1", "P1", "1") + "\r\n";
    const std::string second = "header\r\n" + ExportLine("2", "P2", "2") + "\r\n";
    WriteFile(RemotePath(root1.Path(), "garden.example"), first);
    Import();
    WriteFile(RemotePath(root1.Path(), "garden.example"), second);
    Import();
    const auto kept = Kept();
    ASSERT_EQ(kept.size(), 2u);
    // Sorted by path, the -2 name comes first, because '-' sorts before '.'.
    EXPECT_EQ(kept[0].filename().string(), "120910301-2.txt");
    EXPECT_EQ(ReadAll(kept[0].string()), second);
    EXPECT_EQ(kept[1].filename().string(), "120910301.txt");
    EXPECT_EQ(ReadAll(kept[1].string()), first);
    // Each file holds one order of four requests: 2 × 4 = 8.
    EXPECT_EQ(Answered().size(), 8u);
    // The leftover half-fetched copy has been removed.
    EXPECT_FALSE(fs::exists(dir.Path() + "/WebOrders/.download-AbC123"));
}

// The payloads alone: composite names, the territory and the subtotal.
TEST(WebOrderPayloads, NamesTerritoryAndSubtotalFollowTheColumns) {
    std::vector<std::string> c(37);
    // Puts a TAB after every column, the last one too, unlike ExportLine.
    auto line = [&c] {
        std::string l;
        for (const auto& v : c) l += v + "\t";
        return l;
    };
    // With every column empty only the territory tag is left, 100 when tax is empty.
    EXPECT_EQ(WebOrder_ClientPayload(line()), "<territory id>100</territory id>") << "empty names left out";
    c[5] = "Smith";
    c[34] = "0";
    // A last name alone gives "Smith " with its space kept. A tax of 0 gives territory 121.
    EXPECT_EQ(WebOrder_ClientPayload(line()), "<ship name>Smith </ship name><territory id>121</territory id>");
    c[34] = "7.25";
    c[35] = "abc";
    c[36] = "50.10";
    // Subtotal is 50.10 - 7.25 = 42.85: the charge abc is sent as written but takes nothing off.
    // The empty order column sends no clientpo tag.
    EXPECT_EQ(WebOrder_OrderPayload(line(), "C9", ""),
              "<client>C9</client><tax1>7.25</tax1><charge1>abc</charge1><total>50.10</total><subtotal>42.85</subtotal>"
              "<payment status>4</payment status><type>11</type>");
    c[36] = "";
    // With the total empty, the amount sent is 0.
    EXPECT_EQ(WebOrder_PaymentPayload(line(), "O1"),
              "<description>Upload from Miva</description><amount>0</amount><order number>O1</order number>");
}

}  // namespace
}  // namespace tarvo
