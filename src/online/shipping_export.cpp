/*
 * Exports a range of orders to a comma-separated file. Start checks both bounds and builds a
 * shared Job with the header, the target path and the first order number. It then locks the keys
 * and calls Next. Each Next asks the server for one order on the background runner. Its completion
 * appends that order's row and calls Next again. This goes on until the number passes the last
 * bound, a request fails, or the cashier cancels. Finish then writes the gathered text in one go
 * and releases the keys.
 */
#include "online/shipping_export.h"

#include <cstdint>

#include "backoffice/backoffice_request.h"
#include "backoffice/online_state.h"
#include "backoffice/tag_text.h"
#include "common/fields.h"
#include "common/line_reader.h"
#include "common/money.h"
#include "config/constants.h"
#include "config/settings.h"
#include "data/log.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "platform/background_runner.h"
#include "platform/files.h"
#include "sale/key_hold.h"
#include "sale/sale_start.h"
#include "screen/controls.h"
#include "screen/entry_box.h"
#include "screen/messages.h"

namespace tarvo {
namespace {

// The reply's elements in the file's column order.
const char* const kColumns[22] = {"order number", "order date", "client number", "client name",   "address",
                                  "city",         "state",      "zip code",      "country",       "ship name",
                                  "ship address", "ship city",  "ship state",    "ship zip code", "ship country",
                                  "contact",      "po number",  "package",       "weight",        "volume",
                                  "transport",    "comment"};

// A value cannot split a column or a row: "Smith, Jr." becomes "Smith  Jr.".
std::string Cleaned(std::string value) {
    for (char& c : value)
        if (c == ',' || c == '"' || c == '\r' || c == '\n') c = ' ';
    return value;
}

// A bound as the cashier typed it: digits only (blanks around allowed), at
// most nine of them.
bool WholeNumber(const std::string& text, std::int64_t& out) {
    // Blanks around the digits are dropped first. Nine digits at most keeps std::stoll in range,
    // so it cannot throw; " 0042 " gives 42, and "" or "4a" is refused.
    const std::string t = Trim(text);
    if (t.empty() || t.size() > 9) return false;
    for (char c : t)
        if (c < '0' || c > '9') return false;
    out = std::stoll(t);
    return true;
}

// The entry box is emptied before the prompt, so the cashier types the answer into a clear box.
void Ask(int question, Message message) {
    MessageLine_Show(Msg(message), 0);
    Screen().SetText(kEntryBox, "");
    Prompt().PromptInCIA_Show(question);
}

}  // namespace

// `next` is the order to ask next, `last` is the inclusive upper bound, and `written` counts only
// the rows actually added.
struct ShippingExport::Job {
    BackgroundRunner* runner = nullptr;
    std::string prefix;
    std::string target;
    std::string text;  // the file as gathered so far
    std::int64_t next = 0, last = 0;
    int written = 0;
    bool cancelled = false;
};

std::string ShippingExport_Header() {
    return "Order Number,Order Date,Client Number,Bill to Name,Bill to Address,Bill to City,Bill to State,"
           "Bill to Zip Code,Bill to Country,Ship to Name,Ship to Address,Ship to City,Ship to State,"
           "Ship to Zip Code,Ship to Country,Contact,Client Reference,Package,Weight,Volume,Transport,Comment\r\n";
}

std::string ShippingExport_Line(const std::string& reply) {
    // A reply without an order number adds no row, so numbers the server does not know leave no
    // blank line. Every row ends with a comma after its last column.
    if (Extract(reply, "order number").empty()) return "";
    std::string line;
    for (const char* tag : kColumns) line += Cleaned(Extract(reply, tag)) + ",";
    return line + "\r\n";
}

std::string ShippingExport_Target() {
    const std::string folder = gConstants.paths.programFolder;
    const std::string fallback = folder + "/ups.csv";
    const std::string list = FindFileNoCase(folder, "filename.txt");
    LineReader in;
    // When filename.txt cannot be opened, the file goes to ups.csv in the program folder.
    if (!in.Open(list)) return fallback;
    std::string line;
    if (!in.Next(line) || Trim(line).empty()) {
        ProgramLog().Write(1, "Shipping export: " + list + " names no file; writing " + fallback);
        return fallback;
    }
    const std::string path = Trim(line);
    // The trimmed line was checked non-empty above, so its first character exists here.
    if (path[0] != '/') {
        ProgramLog().Write(1, "Shipping export: \"" + path + "\" in " + list + " is not an absolute path; writing " +
                                  fallback);
        return fallback;
    }
    return path;
}

void Online_Prompt_Start_Order() {
    // The range kept in the online state is cleared only when the starting number is asked for.
    gOnline.gOrderRangeStart.clear();
    gOnline.gOrderRangeEnd.clear();
    Ask(13, Message::InputStartingOrderNumber);
}

void Online_Prompt_End_Order() { Ask(14, Message::InputEndingOrderNumber); }

void ShippingExport::Start(BackgroundRunner& runner, const std::string& first, const std::string& last) {
    std::int64_t from = 0, to = 0;
    // A second Start while an export runs is refused like a bad bound. A start above the end is
    // not refused: from 9 to 5, Next finishes at once and writes the header alone.
    if (job_ || !WholeNumber(first, from) || !WholeNumber(last, to)) {
        ProgramLog().Write(1, "Shipping export: order range \"" + first + "\" to \"" + last + "\" refused");
        MessageLine_Show(Msg(Message::InvalidEntry), 0);
        EntryBox_Reset();
        return;
    }
    job_ = std::make_shared<Job>();
    job_->runner = &runner;
    job_->prefix = gConstants.servers.RequestPrefix();
    job_->target = ShippingExport_Target();
    job_->text = ShippingExport_Header();
    job_->next = from;
    job_->last = to;
    ProgramLog().Write(1, "Shipping export of orders " + std::to_string(from) + " to " + std::to_string(to) + " into " +
                              job_->target);
    Keys_Hold();
    MessageLine_Show(Msg(Message::RequestInProgressPleaseWait), 0);
    // The first request is sent right away; later ones are sent from each completion.
    Next();
}

bool ShippingExport::Cancel() {
    if (!job_) return false;
    job_->cancelled = true;
    return true;
}

void ShippingExport::Next() {
    const std::shared_ptr<Job> job = job_;
    // Cancel only sets the flag, seen here at the next step. The request in flight still completes
    // and its row is kept in the file.
    if (job->cancelled) {
        Finish("Export Cancelled", 10, "stopped by the cashier before order " + std::to_string(job->next));
        return;
    }
    // The bound is inclusive: from 5 to 7 asks 5, 6 and 7, then finishes when next reaches 8.
    if (job->next > job->last) {
        Finish(Msg(Message::CommunicationCompleted), 10, "completed");
        return;
    }
    const std::string order = std::to_string(job->next);
    MessageLine_Show(Trim(Msg(Message::Order)) + " " + order, 0);
    const std::string query = StandardQuery(TaskCode::ShippingExport, "<order number>" + order + "</order number>");
    const std::string prefix = job->prefix;
    RunInBackground<BackOfficeResult>(
        *job->runner,
        [prefix, query](std::stop_token stop) { return BackOfficeRequestAt(prefix, query, kRequestTimeoutMs, stop); },
        [this, job, prefix, query](BackOfficeResult r) {
            // A completion for a job that has already finished, or been replaced, is dropped.
            if (job != job_) return;
            if (!r) {
                BackOfficeRequest_LogFailure(prefix, query, r);
                // A failed request ends the export, but the rows gathered so far are still
                // written.
                Finish("Communication error with server", 10,
                       "ended: order " + std::to_string(job->next) + " could not be asked");
                return;
            }
            const std::string line = ShippingExport_Line(r.reply);
            if (!line.empty()) {
                job->text += line;
                ++job->written;
            }
            // The number advances even when the reply added no row.
            ++job->next;
            Next();
        });
}

void ShippingExport::Finish(const std::string& shown, int seconds, const std::string& logged) {
    // job_ is cleared before the file is written, so a new Start can begin and stale completions
    // are ignored.
    const std::shared_ptr<Job> job = std::move(job_);
    job_.reset();
    std::string why;
    std::string message = shown;
    // The file is written with mode 0600. A write that fails only changes the message; the keys
    // are still released.
    if (!WriteFileAtomic(job->target, job->text, 0600, &why)) {
        ProgramLog().Write(1, "Shipping export: " + job->target + " cannot be written: " + why);
        message = "Unable to write information to file";
    } else {
        ProgramLog().Write(1, "Shipping export " + logged + ": " + std::to_string(job->written) + " orders in " +
                                  job->target);
    }
    Keys_Release();
    MessageLine_Show(message, seconds);
    EntryBox_Reset();
}

}  // namespace tarvo
