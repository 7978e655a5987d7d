/*
 * Imports web-shop orders into the back office. Start reads the configured shops and fetches each
 * shop's export file by FTP into the WebOrders folder, on the background runner; files an earlier
 * import left unfinished are queued first. ReplayNext then does one unit of work per background
 * run: opening a file, sending one order, or finishing the file. WebOrderReplay groups a file's
 * lines by order number and sends each order as a new client, an order, a cash receipt and one
 * request per line. It keeps a journal beside the file with an intent before each send and an
 * answer after it. A rerun therefore skips answered steps and holds orders whose outcome is
 * unknown. End prints the log and names what was held or left.
 */
#include "online/web_orders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "backoffice/tag_text.h"
#include "common/fields.h"
#include "common/money.h"
#include "common/numbers.h"
#include "config/constants.h"
#include "config/settings.h"
#include "data/data_state.h"
#include "data/log.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "platform/background_runner.h"
#include "platform/files.h"
#include "platform/ftp_client.h"
#include "platform/identity_store.h"
#include "print/printer_output.h"
#include "sale/key_hold.h"
#include "sale/sale_start.h"
#include "screen/entry_box.h"
#include "screen/messages.h"

namespace tarvo {
namespace {

const char* const kSendError = "Error: Unable to send message to server - Operation aborted";
const char* const kEnd = "END";

// Column `n` (from 1) of a line whose columns each end with a TAB; "" when
// the line has fewer.
std::string Column(const std::string& line, int n) {
    std::size_t from = 0;
    for (int k = 1; k < n; ++k) {
        const std::size_t tab = line.find('\t', from);
        if (tab == std::string::npos) return "";
        from = tab + 1;
    }
    const std::size_t tab = line.find('\t', from);
    if (tab == std::string::npos) return "";
    return line.substr(from, tab - from);
}

void AddTag(std::string& payload, const char* tag, const std::string& value) {
    if (!value.empty()) payload += std::string("<") + tag + ">" + value + "</" + tag + ">";
}

// Two columns joined by a blank, left out when both are empty.
void AddJoined(std::string& payload, const char* tag, const std::string& line, int first, int second) {
    // The blank is always added, so " " means both columns are empty. "John" with "" gives "John "
    // with its trailing blank kept.
    const std::string value = Column(line, first) + " " + Column(line, second);
    if (value != " ") AddTag(payload, tag, value);
}

// A column's leading number as money (a text not starting with one is 0).
Money Amount(const std::string& text) { return Money::FromDouble(Num_Val(text)).value_or(Money()); }
std::string AmountText(Money m) { return Num_TextScaled(m.Raw(), 4, true); }

// A host or domain name: letters, digits, "." and "-".
bool PlainName(const std::string& name) {
    // The domain becomes part of the remote path, so only these characters let it through; a "/"
    // or a blank refuses the shop.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    });
}

// An answer fit to be recorded and sent on: no control character in it.
bool PlainValue(const std::string& value) {
    // TAB, CR and LF are below 32. An answer holding them would break the journal's tab-separated,
    // CR LF-ended lines.
    return std::none_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
}

bool MakeFolder(const std::string& folder, std::string& why) {
    // The folder is created with mode 0700 and synced after creation. An existing entry of that
    // name counts as success.
    if (::mkdir(folder.c_str(), 0700) == 0) {
        SyncFolderOf(folder);
        return true;
    }
    if (errno == EEXIST) return true;
    why = "the folder " + folder + " cannot be created: " + std::strerror(errno);
    return false;
}

std::string Two(int n) {
    char b[8];
    // The value is reduced modulo 100 and padded to two digits: 7 gives "07", 123 gives "23".
    std::snprintf(b, sizeof b, "%02d", n % 100);
    return b;
}

}  // namespace

// ---- shops and fetching ---------------------------------------------------------------

std::vector<WebShop> WebShops_Read(const std::string& programFolder) {
    std::vector<WebShop> shops;
    IdentityStore store(programFolder);
    if (!store.Load()) return shops;
    // Shops are read from number 1 up, and reading stops at the first shop with no host. A shop
    // numbered after such a gap is never read.
    for (int n = 1; n <= kIniShops; ++n) {
        WebShop s{store.GetShop(n, ShopPart::Host), store.GetShop(n, ShopPart::User),
                  store.GetShop(n, ShopPart::Password), store.GetShop(n, ShopPart::Label),
                  store.GetShop(n, ShopPart::Domain)};
        if (s.host.empty()) break;
        if (s.label.empty()) s.label = "Shop " + std::to_string(n);
        shops.push_back(std::move(s));
    }
    return shops;
}

std::string WebOrders_Folder(const std::string& programFolder) { return programFolder + "/WebOrders"; }

std::string WebShop_Fetch(const WebShop& shop, int index, const std::string& folder, const std::string& stamp,
                          std::vector<std::string>& log, std::string& why, std::stop_token stop) {
    FtpAccount account;
    account.hosts = {shop.host};
    account.user = shop.user;
    account.password = shop.password;
    account.connectTimeoutMs = 10000;
    FtpClient ftp(account, stop);
    const FtpResult login = ftp.Connect();
    // Each outcome adds one line to the printed log. A reason also goes into `why` for the program
    // log, and "" is returned when no file was kept.
    if (!login.ok()) {
        log.push_back("Error: Unable to connect to " + shop.label + " server");
        why = shop.label + ": " + login.text;
        return "";
    }
    log.push_back("Successfully connected to " + shop.label + " server");
    const std::string noOrders = "No orders present in " + shop.label + " for retrieval";
    if (!PlainName(shop.domain)) {
        log.push_back(noOrders);
        why = shop.label + ": the shop's domain \"" + shop.domain + "\" is not a plain name";
        return "";
    }
    const std::string remote = "mivadata/" + shop.domain + "/Merchant2/00000001/export/orders.dat";
    if (!MakeFolder(folder, why)) {
        log.push_back(noOrders);
        return "";
    }
    std::string temp;
    // The file is first downloaded under a temporary name in the same folder; the final name is
    // then made as a hard link to it.
    const FtpResult got = ftp.GetToTemporary(remote, folder, temp);
    if (!got.ok()) {
        log.push_back(noOrders);
        why = shop.label + ": " + got.text;
        return "";
    }
    // The first free name: an earlier file is never replaced.
    const std::string base = folder + "/" + stamp + std::to_string(index + 1);
    std::string local;
    for (int k = 1; k < 1000 && local.empty(); ++k) {
        const std::string name = base + (k == 1 ? "" : "-" + std::to_string(k)) + ".txt";
        // link refuses a name that exists with EEXIST, so the loop tries the next one. Any other
        // error stops trying.
        if (::link(temp.c_str(), name.c_str()) == 0)
            local = name;
        else if (errno != EEXIST)
            break;
    }
    ::unlink(temp.c_str());
    // When the new name cannot be synced to the folder, the copy is dropped. The shop's file is
    // deleted only after this check, so an order file is never lost on both sides.
    if (local.empty() || !SyncFolderOf(local)) {
        log.push_back(noOrders);
        why = shop.label + ": the fetched file cannot be named in " + folder + ": " + std::strerror(errno);
        if (!local.empty()) ::unlink(local.c_str());
        return "";
    }
    log.push_back("Order file successfully retrieved as " + local);
    const FtpResult gone = ftp.Delete(remote);
    // A failed delete is only reported; the fetched file is still returned and replayed.
    if (!gone.ok()) why = shop.label + ": the export file stays on the shop's server: " + gone.text;
    ftp.Disconnect();
    return local;
}

WebOrderSender WebOrders_BackOfficeSender(std::stop_token stop) {
    // The server, terminal, debug mode and flag are read once, so every request of one replay run
    // uses the same values.
    const std::string prefix = gConstants.servers.RequestPrefix();
    const std::string head =
        "&terminal=" + EncodeQueryValue(gTerminalNumber) + "&debugmode=" + EncodeQueryValue(gSettings.gDebugMode);
    const std::string flag = EncodeQueryValue(gSettings.gOnlineParameter644);
    return [prefix, head, flag, stop](TaskCode task, const std::string& payload) {
        std::string query = "task=" + std::to_string(TaskNumber(task)) + head;
        // Only the new-client task carries the flag parameter; each payload is sent encoded as the
        // data value.
        if (task == TaskCode::NewClient) query += "&flag=" + flag;
        query += "&data=" + EncodeQueryValue(payload);
        return BackOfficeRequestAt(prefix, query, kRequestTimeoutMs, stop);
    };
}

// ---- payloads ------------------------------------------------------------------------

std::string WebOrder_ClientPayload(const std::string& line) {
    std::string p;
    AddJoined(p, "ship name", line, 6, 5);
    AddJoined(p, "ship address", line, 11, 8);
    AddTag(p, "ship city", Column(line, 12));
    AddTag(p, "ship state", Column(line, 13));
    AddTag(p, "ship zip code", Column(line, 14));
    AddJoined(p, "name", line, 17, 16);
    AddTag(p, "email", Column(line, 18));
    AddTag(p, "telephone", Column(line, 20));
    AddTag(p, "fax", Column(line, 21));
    AddJoined(p, "address", line, 22, 19);
    AddTag(p, "city", Column(line, 23));
    AddTag(p, "state", Column(line, 24));
    AddTag(p, "zip code", Column(line, 25));
    // The territory is 121 when column 35, trimmed, is exactly "0", and 100 otherwise.
    p += Trim(Column(line, 35)) == "0" ? "<territory id>121</territory id>" : "<territory id>100</territory id>";
    return p;
}

std::string WebOrder_OrderPayload(const std::string& line, const std::string& client, const std::string& employee) {
    std::string p = "<client>" + client + "</client>";
    const std::string tax = Column(line, 35), charge = Column(line, 36), total = Column(line, 37);
    AddTag(p, "clientpo", Column(line, 1));
    AddTag(p, "tax1", tax);
    AddTag(p, "charge1", charge);
    AddTag(p, "total", total);
    // The subtotal is derived rather than read: a total of 110.00 with tax 8.00 and charge 2.00
    // gives 100.00.
    p += "<subtotal>" + AmountText(Amount(total) - Amount(tax) - Amount(charge)) + "</subtotal>";
    if (!employee.empty()) p += "<employee>" + employee + "</employee>";
    return p + "<payment status>4</payment status><type>11</type>";
}

std::string WebOrder_PaymentPayload(const std::string& line, const std::string& order) {
    // An order without a total pays 0, never an earlier order's total.
    return "<description>Upload from Miva</description><amount>" + AmountText(Amount(Column(line, 37))) +
           "</amount><order number>" + order + "</order number>";
}

std::string WebOrder_LinePayload(const std::string& line, const std::string& order) {
    // Each line is tied to the server's order number returned by the order step, not to the shop's
    // number.
    std::string p = "<order number>" + order + "</order number>";
    AddTag(p, "product number", Column(line, 27));
    AddTag(p, "unit price", Column(line, 30));
    AddTag(p, "order quantity", Column(line, 31));
    return p;
}

// ---- the replay of one file ------------------------------------------------------------

namespace {

// What a step sends, as the log names it for a person to check.
std::string StepName(const std::string& step) {
    if (step == "C") return "its new client";
    if (step == "O") return "the order";
    if (step == "R") return "its cash receipt";
    return "its line " + step.substr(1);
}

std::string JournalFailure(const std::string& journal) {
    return "Error: Unable to write file " + journal + " - Operation aborted";
}

}  // namespace

bool WebOrderReplay::Open(const std::string& path, std::vector<std::string>& log) {
    path_ = path;
    journalPath_ = path + ".journal";
    std::string text;
    if (!ReadWholeFile(path, text)) {
        log.push_back("Error: Unable to open file " + path + " for processing - Operation aborted");
        return false;
    }
    // Lines end with CR LF, LF or CR; the first is the header.
    std::size_t pos = 0;
    bool header = true;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        // A TAB is appended so the last column also ends with one, as Column needs.
        std::string line = text.substr(pos, end - pos) + "\t";
        pos = end;
        // CR LF counts as one line end. A lone CR or lone LF also ends a line, so "\r\r" yields an
        // empty line, which is skipped because it has no order number.
        if (pos < text.size() && text[pos] == '\r') ++pos;
        if (pos < text.size() && text[pos] == '\n') ++pos;
        if (header) {
            header = false;
            continue;
        }
        const std::string number = line.substr(0, line.find('\t'));
        if (number.empty()) continue;
        // Only consecutive lines with the same number form one order. A number that reappears
        // after another order starts a new order of its own.
        if (orders_.empty() || orders_.back().number != number) orders_.push_back(Order{number, {}});
        orders_.back().lines.push_back(std::move(line));
    }

    // A journal that is there but cannot be read is never taken for none:
    // every request it answered would go again.
    std::string kept;
    // A journal that is absent, rather than unreadable, means a fresh start with no answers.
    if (!ReadWholeFile(journalPath_, kept) && FileExists(journalPath_)) {
        log.push_back("Error: Unable to open file " + journalPath_ + " for processing - Operation aborted");
        return false;
    }
    // Whole lines only (a journal of an earlier version may end cut short).
    for (std::size_t p = 0;;) {
        // Only lines ended by CR LF are taken. whole_ becomes the byte offset just past the last
        // of them, where the journal is later reopened so the cut-off tail is overwritten.
        const std::size_t end = kept.find("\r\n", p);
        if (end == std::string::npos) break;
        const std::string line = kept.substr(p, end - p);
        p = end + 2;
        whole_ = static_cast<std::int64_t>(p);
        if (line == kEnd) {
            finished_ = true;
            continue;
        }
        const std::size_t a = line.find('\t');
        const std::size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
        if (b == std::string::npos) continue;
        // The key is the first two fields. "2\tO>\ttask 5" records an intent under "2\tO", while
        // "2\tO\t4711" records the answer 4711 under the same key.
        std::string key = line.substr(0, b);
        // "<order>\t<step>>\t<task>": the intent; "<order>\t<step>\t<answer>".
        if (key.back() == '>') {
            key.pop_back();
            intents_[key] = line.substr(b + 1);
        } else {
            answers_[key] = line.substr(b + 1);
        }
    }
    while (next_ < Orders() && answers_.count(std::to_string(next_ + 1) + "\tE")) ++next_;
    return true;
}

bool WebOrderReplay::Write(const std::string& lines, std::string& why) {
    // The first line written cuts off what a crash left of a line cut short.
    if ((!journal_.IsOpen() && !journal_.Open(journalPath_, whole_)) || !journal_.Append(pending_ + lines)) {
        why = "the journal " + std::filesystem::path(journalPath_).filename().string() +
              " cannot be written: " + journal_.Error();
        return false;
    }
    pending_.clear();
    return true;
}

WebOrderReplay::Outcome WebOrderReplay::Step(int order, const std::string& step, TaskCode task,
                                             const std::string& payload, const char* tag, const WebOrderSender& send,
                                             std::string& value, std::string& why) {
    const std::string key = std::to_string(order) + "\t" + step;
    // A step answered in an earlier run is not sent again; its recorded value is reused.
    if (auto it = answers_.find(key); it != answers_.end()) {
        value = it->second;
        return Outcome::Answered;
    }
    // An intent without an answer means the request may have reached the server, so it is not
    // repeated.
    if (intents_.count(key)) return Outcome::Unknown;
    // The intent is on disk before anything goes: after a crash from here on
    // the request is taken as sent.
    const std::string what = "task " + std::to_string(TaskNumber(task));
    const std::string intent = key + ">\t" + what + "\r\n";
    // When the intent cannot be written, nothing is sent.
    if (!Write(intent, why)) return Outcome::Failed;
    intents_[key] = what;
    const BackOfficeResult r = send(task, payload);
    if (!r) {
        why = what + " of web order " + orders_[order - 1].number + ": " + r.error;
        // A request that left the register but got no answer may have been acted on, so its intent
        // stays.
        if (r.requestSent) return Outcome::Unanswered;
        // Nothing reached the server: the intent goes, the next import asks.
        if (journal_.CutTo(journal_.Size() - static_cast<std::int64_t>(intent.size()))) intents_.erase(key);
        return Outcome::Failed;
    }
    value = Extract(r.reply, tag);
    // An answer with a control character is kept as empty, the same as the server saving nothing.
    if (!PlainValue(value)) value.clear();
    // Written with the next intent (or the file's end), before anything more goes.
    answers_[key] = value;
    // Until the next Write the answer is only in memory; a crash before then leaves just the
    // intent, which the next run treats as unknown.
    pending_ += key + "\t" + value + "\r\n";
    return Outcome::Answered;
}

bool WebOrderReplay::ReplayNext(const WebOrderSender& send, const std::string& employee, std::vector<std::string>& log,
                                std::string& why, const Progress& progress) {
    if (next_ >= Orders()) return true;
    const int k = next_ + 1;
    const Order& o = orders_[static_cast<std::size_t>(next_)];
    const std::string& first = o.lines.front();
    auto show = [&](Message m) {
        if (progress) progress(m);
    };
    std::string stopped;   // the step whose answer is unknown
    bool aborted = false;  // the file stops here
    // One step: false when the order cannot go on (the file stops, or the
    // order is held for a person to check).
    auto step = [&](const std::string& name, TaskCode task, const std::string& payload, const char* tag,
                    std::string& value) {
        // Answered returns true. Unknown names the step and holds the order without stopping the
        // file. Unanswered names the step and stops the file. Failed stops the file without naming
        // a step, so the order waits for the next import.
        const Outcome outcome = Step(k, name, task, payload, tag, send, value, why);
        if (outcome == Outcome::Answered) return true;
        if (outcome != Outcome::Failed) stopped = name;
        if (outcome == Outcome::Unknown) return false;
        aborted = true;
        // A journal failure is logged as a file that cannot be written; anything else is logged as
        // a send failure.
        log.push_back(why.rfind("the journal ", 0) == 0 ? JournalFailure(journalPath_) : kSendError);
        return false;
    };
    auto end = [&](const std::string& value) {
        // The end mark is kept in pending_, so it reaches the journal with the next write.
        answers_[std::to_string(k) + "\tE"] = value;
        pending_ += std::to_string(k) + "\tE\t" + value + "\r\n";
        ++next_;
        return true;
    };
    // The order stops for a person to check, or (nothing of it sent without
    // its answer) waits whole for the next import; false when the file stops.
    auto held = [&] {
        // With no step named, the file stops and the order stays unended; answers it already got
        // are reused next time, so it resumes where it stopped.
        if (stopped.empty()) return false;
        log.push_back("Error: Order " + o.number + " stopped: " + StepName(stopped) +
                      " was sent and no answer was kept - check the order at the back office");
        ProgramLog().Write(1, "Web order " + o.number + " in " + path_ + ": " + StepName(stopped) +
                                  " may have reached the back office; nothing more of it is sent");
        held_.push_back(o.number);
        end("CHECK");
        // An unknown answer from an earlier run does not stop the file; the next order goes on.
        if (!aborted) return true;
        // Named by this run: kept so, the next import neither sends nor names it again.
        std::string unsaid;
        // A send without its answer stops the file. The CHECK mark is written now, so the next
        // import skips this order instead of holding it again.
        Write("", unsaid);
        return false;
    };

    std::string client, order, receipt;
    show(Message::AddingNewClient);
    if (!step("C", TaskCode::NewClient, WebOrder_ClientPayload(first), "client number", client)) return held();
    // An empty client number leaves the order unsent past this point. It still counts as ended,
    // and the file goes on.
    bool saved = !client.empty();
    if (!saved) log.push_back("Error: New client not saved for order " + o.number);
    if (saved) {
        show(Message::StoringNewOrder);
        if (!step("O", TaskCode::NewOrder, WebOrder_OrderPayload(first, client, employee), "order number", order))
            return held();
        saved = !order.empty();
        if (!saved) log.push_back("Error: New order Not Saved by Server " + o.number);
    }
    if (!saved) {
        // Lines without their client or order would reach the server as
        // nobody's: they are left out.
        ProgramLog().Write(1, "Web order " + o.number + ": " + std::to_string(o.lines.size()) +
                                  " lines not sent, the client or the order was not saved");
        // Such an order gets an empty end mark and does not count as imported.
        return end("");
    }
    show(Message::StoringPaymentInformation);
    if (!step("R", TaskCode::CashReceipt, WebOrder_PaymentPayload(first, order), "receipt number", receipt))
        return held();
    // A receipt the server did not number is only logged; the lines are still sent.
    if (receipt.empty()) log.push_back("Error: Cash Receipt Not Saved By Server " + o.number);
    for (std::size_t j = 0; j < o.lines.size(); ++j) {
        std::string lineNumber;
        show(Message::StoringProductInformation);
        if (!step("L" + std::to_string(j + 1), TaskCode::OrderLine, WebOrder_LinePayload(o.lines[j], order),
                  "order line", lineNumber))
            return held();
        if (lineNumber.empty())
            log.push_back("Error: Product for New Order Not Saved " + o.number + " line " + std::to_string(j + 1));
    }
    // Only orders that went through their last line are counted.
    ++imported_;
    return end("");
}

bool WebOrderReplay::Finish(std::string& why) {
    // END is written once; a second call writes nothing.
    if (finished_) return true;
    // Writing END also flushes the last order's pending end mark.
    if (!Write(std::string(kEnd) + "\r\n", why)) return false;
    finished_ = true;
    return true;
}

// ---- the import -----------------------------------------------------------------------

struct WebOrderImport::Job {
    BackgroundRunner* runner = nullptr;
    std::vector<WebShop> shops;
    std::string folder, stamp, employee;
    std::vector<std::string> log;    // the printed log
    std::vector<std::string> why;    // for the program log
    std::vector<std::string> files;  // to replay, in order
    // `file` indexes `files`. `replay` belongs to that file until it is done, and imported, held
    // and left add up over every file.
    std::size_t file = 0;
    std::unique_ptr<WebOrderReplay> replay;
    int imported = 0;
    std::vector<std::string> held;  // orders to check at the back office
    int left = 0;                   // orders of stopped files, for the next import
};

namespace {

// Files of the folder whose replay an earlier import did not finish.
std::vector<std::string> Unfinished(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        // Only regular files ending in ".txt" with something before the extension are taken.
        if (name.size() < 5 || name.substr(name.size() - 4) != ".txt" || !e.is_regular_file()) continue;
        std::string journal;
        // A journal that cannot be read counts as unfinished, so its file is queued again.
        ReadWholeFile(e.path().string() + ".journal", journal);
        if (journal.size() >= 5 && journal.compare(journal.size() - 5, 5, "END\r\n") == 0) continue;
        out.push_back(e.path().string());
    }
    // The list is sorted by name, so the replay order does not depend on the folder's listing
    // order.
    std::sort(out.begin(), out.end());
    return out;
}

// The message line after an import that left orders to check at the back
// office or, stopped part-way, orders for the next import; "" when none.
std::string StoppedMessage(const std::vector<std::string>& held, int left) {
    // Held orders and left orders share one line: held {"100","101"} with 3 left gives "Error:
    // Import Stopped - Check Orders 100, 101, 3 Orders Left" in English. Language 2 picks the
    // other texts.
    if (held.empty() && left == 0) return "";
    const bool french = gSettings.gLanguage == 2;
    std::string text = french ? "Erreur: " : "Error: ";
    if (left > 0) text += french ? "Import Arr\xEAt\xE9 - " : "Import Stopped - ";
    if (!held.empty()) {
        text += french ? "V\xE9rifier Commande" : "Check Order";
        if (held.size() > 1) text += "s";
        // At most three order numbers are named, followed by ", ..." when there are more.
        for (std::size_t i = 0; i < held.size() && i < 3; ++i) text += (i ? ", " : " ") + held[i];
        if (held.size() > 3) text += ", ...";
        if (left > 0) text += ", ";
    }
    if (left > 0) {
        text += std::to_string(left);
        if (french)
            text += left > 1 ? " Commandes Restantes" : " Commande Restante";
        else
            text += left > 1 ? " Orders Left" : " Order Left";
    }
    return text;
}

}  // namespace

void WebOrderImport::Start(BackgroundRunner& runner) {
    // A second Start while an import runs is ignored.
    if (job_) return;
    auto job = std::make_shared<Job>();
    job->runner = &runner;
    job->shops = WebShops_Read(Reg().programFolder);
    job->folder = WebOrders_Folder(Reg().programFolder);
    const LocalTime now = Reg().clock ? Reg().clock->Now() : LocalTime{};
    job->stamp = Two(now.month) + Two(now.day) + Two(now.hour) + Two(now.minute);
    // The employee is recorded only for a logged-in cashier whose index is from 1 up to the
    // table's last entry.
    if (!gReg.gLoggedOut && gReg.gCashierIndex > 0 &&
        gReg.gCashierIndex < static_cast<std::int32_t>(gData.CashierTable.size()))
        job->employee = Trim(gData.CashierTable[static_cast<std::size_t>(gReg.gCashierIndex)].CashierNumber);
    job->log = {"             COMMUNICATION LOG", "             -----------------",
                "Date: " + Two(now.month) + "/" + Two(now.day) + "/" + std::to_string(now.year) +
                    "       Time: " + Two(now.hour) + ":" + Two(now.minute)};
    // job_ is set before the background work starts, so its completion passes the check below.
    job_ = job;
    ProgramLog().Write(1, "Web-shop import: " + std::to_string(job->shops.size()) + " shops configured");
    Keys_Hold();
    MessageLine_Show(Msg(Message::RequestInProgress), 0);
    RunInBackground<int>(
        runner,
        [job](std::stop_token stop) {
            // Files an earlier import left part-way come first, then the new
            // ones. A fetch cut short left only a temporary copy (the shop
            // still has its file): it goes.
            std::error_code ec;
            for (const auto& e : std::filesystem::directory_iterator(job->folder, ec))
                if (e.path().filename().string().rfind(".download-", 0) == 0) std::filesystem::remove(e.path(), ec);
            // Earlier files are listed before this run's fetches, so each new file is queued only
            // once, after them.
            job->files = Unfinished(job->folder);
            for (std::size_t i = 0; i < job->shops.size(); ++i) {
                std::string why;
                const std::string local =
                    WebShop_Fetch(job->shops[i], static_cast<int>(i), job->folder, job->stamp, job->log, why, stop);
                if (!why.empty()) job->why.push_back(why);
                if (!local.empty()) job->files.push_back(local);
            }
            return 0;
        },
        [this, job](int) {
            // A completion for an import that has already ended is dropped.
            if (job != job_) return;
            // Reasons gathered in the background are written to the program log on this thread.
            for (const std::string& w : job->why) ProgramLog().Write(1, "Web-shop import: " + w);
            job->why.clear();
            ReplayNext();
        });
}

// Each background run does one unit of work. It returns true to stay on the same file and false to
// move to the next; a file that fails to open is skipped the same way.
void WebOrderImport::ReplayNext() {
    const std::shared_ptr<Job> job = job_;
    if (job->file >= job->files.size()) {
        End();
        return;
    }
    RunInBackground<bool>(
        *job->runner,
        [job](std::stop_token stop) {
            std::string why;
            if (!job->replay) {
                job->replay = std::make_unique<WebOrderReplay>();
                if (!job->replay->Open(job->files[job->file], job->log)) {
                    job->why.push_back("file " + job->files[job->file] + " not replayed");
                    return false;
                }
                // Opening is a run of its own; the first order is sent on the next run.
                return true;
            }
            WebOrderReplay& r = *job->replay;
            if (r.Next() >= r.Orders()) {
                if (!r.Finish(why)) job->why.push_back(why);
                return false;
            }
            // Each step's message as it starts, on the user-interface thread.
            BackgroundRunner* runner = job->runner;
            // Step messages are posted to the user-interface thread through Notify.
            const auto shown = [runner](Message step) { runner->Notify([step] { MessageLine_Show(Msg(step), 0); }); };
            // A new sender is built for each order, carrying this run's stop token and the server
            // in force now.
            const bool ok = r.ReplayNext(WebOrders_BackOfficeSender(stop), job->employee, job->log, why, shown);
            if (!ok) {
                job->why.push_back(why + "; the rest of " + job->files[job->file] + " waits for the next import");
                // Orders a stopped file still has are added to the total named at the end.
                job->left += r.Left();
                if (r.Left() > 0)
                    job->log.push_back("Orders left: " + std::to_string(r.Left()) +
                                       " - run the import again to send them");
            }
            return ok;
        },
        [this, job](bool goOn) {
            if (job != job_) return;
            for (const std::string& w : job->why) ProgramLog().Write(1, "Web-shop import: " + w);
            job->why.clear();
            // When a file is done or stops, its counts join the totals and its replay is dropped.
            if (!goOn) {
                if (job->replay) {
                    job->imported += job->replay->Imported();
                    const std::vector<std::string>& held = job->replay->Held();
                    job->held.insert(job->held.end(), held.begin(), held.end());
                }
                job->replay.reset();
                ++job->file;
            }
            ReplayNext();
        });
}

void WebOrderImport::End() {
    // job_ is cleared first, so a new import can start and late completions are dropped.
    const std::shared_ptr<Job> job = std::move(job_);
    job_.reset();
    if (!job->held.empty()) job->log.push_back("Orders to check: " + std::to_string(job->held.size()));
    job->log.push_back("Orders imported: " + std::to_string(job->imported));
    Printer_Open();
    // The log is printed only when opening the printer left it ready. The program log gets every
    // line either way.
    if (gPrint.gPrintStatus == PrintStatus::Printed) {
        for (const std::string& line : job->log) Printer_Line(1, 0, line);
    } else {
        ProgramLog().Write(1, "Web-shop import: the printer is not ready, its log is not printed");
    }
    Printer_Close(true);
    for (const std::string& line : job->log) ProgramLog().Write(1, "Web-shop import: " + line);
    Keys_Release();
    // Orders a person must check or send again stay named until the next message.
    MessageLine_Show(StoppedMessage(job->held, job->left), 0);
    EntryBox_Reset();
}

}  // namespace tarvo
