// The web-shop order import: each configured web shop's export file of new
// orders is fetched from the shop's FTP server into the program folder, then
// every order is replayed into the back office (a new client, task 2; a new
// order, task 3; a cash receipt for its total, task 5; one request per order
// line, task 4), and a log of the run is printed.
//
// Exactly once: a journal beside each fetched file (its name and ".journal",
// 0600, written only at its end) holds, for each request, the intent to send
// it, on disk before it goes, and then its answer (written with the next
// intent: one append and one data flush a request, never a rewrite). A
// replay that stopped part-way (a failed request, a crash, a full disk)
// resumes at the next import with the server's numbers recorded; a line cut
// short at the journal's end is not read and is cut off. A request whose
// intent is there without its answer may have reached the back office: it
// is never sent again; its order stops there, named in the log for a person
// to check at the back office. A file whose journal ends with "END" is done.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "backoffice/backoffice_request.h"
#include "config/message_names.h"
#include "platform/files.h"

namespace tarvo {

class BackgroundRunner;

// One web shop's connection, from the identity store (Tarvo.ini): keys
// ShopNHost, ShopNUser, ShopNPassword, ShopNLabel and ShopNDomain for N = 1,
// 2, ... up to the first N without a host.
struct WebShop {
    std::string host, user, password, label, domain;
};
std::vector<WebShop> WebShops_Read(const std::string& programFolder);

// Where the fetched files are kept: "WebOrders" in the program folder.
std::string WebOrders_Folder(const std::string& programFolder);

// Fetches shop `index` (from 0)'s export file into `folder` (created when
// missing) under the first free name of `stamp` (MMDDhhmm) and the shop's
// suffix ("1.txt", "2.txt" ...; then "1-2.txt" ... when taken); only once the
// copy is on disk under that name is the shop's file deleted on its server.
// The local path, or "" when nothing was fetched. `log` gets the printed log's
// lines, `why` what the program log should say about a failure. The `stop`
// (the program's end) stops the transfer in hand; the shop keeps its file for
// the next import.
std::string WebShop_Fetch(const WebShop& shop, int index, const std::string& folder, const std::string& stamp,
                          std::vector<std::string>& log, std::string& why, std::stop_token stop);

// What the replay sends with: a task and its payload to the back office.
using WebOrderSender = std::function<BackOfficeResult(TaskCode task, const std::string& payload)>;
// The back office's sender, for a worker thread: the address, terminal, debug
// mode and client flag copied now (on the user-interface thread); the
// `stop` (the runner's) ends a request's wait at once.
WebOrderSender WebOrders_BackOfficeSender(std::stop_token stop);

// The payloads of one order (lines as read, a TAB appended).
std::string WebOrder_ClientPayload(const std::string& line);
std::string WebOrder_OrderPayload(const std::string& line, const std::string& client, const std::string& employee);
std::string WebOrder_PaymentPayload(const std::string& line, const std::string& order);
std::string WebOrder_LinePayload(const std::string& line, const std::string& order);

// The replay of one fetched file.
class WebOrderReplay {
public:
    // Shown as each step of an order starts (messages 261-264).
    using Progress = std::function<void(Message step)>;

    // Reads the file and its journal. False with the log line when the file
    // or a journal that is there cannot be read.
    bool Open(const std::string& path, std::vector<std::string>& log);
    // The file's journal ends with "END": nothing left to send.
    bool Finished() const { return finished_; }
    int Orders() const { return static_cast<int>(orders_.size()); }
    // Orders dealt with (by this run or an earlier one): sent whole, left
    // without their client or order, or stopped for a person to check.
    int Next() const { return next_; }
    // Orders not dealt with yet: those the next import sends.
    int Left() const { return Orders() - next_; }
    // Orders this run completed with their client and order saved, and the
    // numbers of those it stopped for a person to check.
    int Imported() const { return imported_; }
    const std::vector<std::string>& Held() const { return held_; }
    // Replays the next order (the requests the journal has no answer for).
    // False when a request could not be sent or the journal not written:
    // the file stops there (log lines written) and resumes at the next import.
    // A request that went and got no answer (an error page, a cut connection)
    // stops its order for checking at once, and the file with it.
    bool ReplayNext(const WebOrderSender& send, const std::string& employee, std::vector<std::string>& log,
                    std::string& why, const Progress& progress = {});
    // Marks the file done ("END"); false when that cannot be recorded.
    bool Finish(std::string& why);

private:
    struct Order {
        std::string number;
        std::vector<std::string> lines;  // each with a TAB appended
    };
    // Unknown: asked by an earlier run, its answer never recorded.
    // Unanswered: asked now, and it may have reached the back office.
    // Failed: not asked (it surely never went, or the journal failed).
    enum class Outcome { Answered, Unknown, Unanswered, Failed };
    // Appends the answers not written yet and `lines` (each ending CR LF) to
    // the journal, on disk when it returns; false (with `why`) when they
    // cannot be.
    bool Write(const std::string& lines, std::string& why);
    // The answer of `step` of `order`: recorded, or asked now (its intent
    // on disk first).
    Outcome Step(int order, const std::string& step, TaskCode task, const std::string& payload, const char* tag,
                 const WebOrderSender& send, std::string& value, std::string& why);

    std::string path_, journalPath_;
    std::vector<Order> orders_;
    AppendFile journal_;                          // opened at the first line written
    std::int64_t whole_ = 0;                      // the journal's bytes read as whole lines
    std::string pending_;                         // answers to write with the next line
    std::map<std::string, std::string> answers_;  // "<order>\t<step>" -> answer
    std::map<std::string, std::string> intents_;  // "<order>\t<step>" -> what was sent
    int next_ = 0;
    int imported_ = 0;
    std::vector<std::string> held_;
    bool finished_ = false;
};

// Online page key 21: the whole import in the background, the keys locked,
// "Request In Progress ..." and then each order's progress on the message
// line; the log printed at the end. Files an earlier import left unfinished
// are replayed first.
class WebOrderImport {
public:
    void Start(BackgroundRunner& runner);
    bool Running() const { return job_ != nullptr; }

private:
    struct Job;
    void ReplayNext();
    void End();

    std::shared_ptr<Job> job_;
};

}  // namespace tarvo
