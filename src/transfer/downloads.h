// The download step of a session: the files the back office put in the
// server folder "Files/" for this terminal, fetched into the local Files
// folder, packed masters unpacked, and the loaders of what arrived run.
//
// Each file is installed whole or not at all: fetched to a temporary name in
// Files/ (0600, flushed), a package unpacked to a second temporary, each
// renamed into place and the folder flushed, and only then deleted on the
// server. A failed fetch or unpack keeps the old file, leaves the server's
// copy for the next session and asks for no restart. A file whose server
// delete fails stays installed and is fetched again next time; the same bytes
// fetched again change nothing. Names the server lists that could reach
// outside Files/ (or hold control characters) are refused and left there.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/comm_state.h"
#include "platform/ftp_client.h"
#include "transfer/session_window.h"

namespace tarvo {

// What becomes of a kind of file once it has arrived.
enum class DownloadAction {
    None,
    Restart,  // read by the next start: the session asks for a restart
    Salesmen,
    Cashiers,
    Managers,
    Categories,
    ProductUpdate,
    Vendors,
    Aliases,
};

struct DownloadKind {
    const char* extension;  // upper case; the lower-case form matches too
    int row;                // the session window's receive row, -1 none
    const char* unpackTo;   // the packed masters: the extension they unpack to
    DownloadAction action;  // in a full session
    bool restartAtFirst;    // asks for a restart at the first start too
    unsigned changes;       // what is built from it (data/master_files.h)
    const char* failText;   // the log line of a failed fetch
    bool failWithReason;    // the reason follows the text directly
};

// The kind of a listed name: its last three characters, all upper or all
// lower case; null for any other name.
const DownloadKind* Download_KindOf(const std::string& name);

// Is the listed name one the back office sends this terminal: the terminal
// number, ".", and a kind's ending (all upper or all lower case), blanks
// around it aside? Every other name ("9999999.SET", "x.PRD", "Dial.SET")
// belongs to another register or to nobody and is never fetched: a file the
// register keeps for itself in Files/ is never replaced from the server.
bool Download_ForTerminal(const std::string& name, const std::string& terminal);

// Why a listed name cannot be fetched ("" when it can): a name empty after
// its blanks are trimmed, one holding "/", "\", "..", a control character,
// or one that would be a hidden file.
std::string Download_NameProblem(const std::string& name);

// What a package (.PRC, .CLC) may unpack to and a plain master (.PRD, .CLI)
// may hold, and the free disk a download leaves for the register's own files.
struct DownloadLimits {
    // Never more than this, well above the 550 MB master of a store with two
    // million products.
    std::int64_t ceiling = std::int64_t{2} << 30;
    // Otherwise this many times the master it replaces, and at least `floor`.
    std::int64_t factor = 20;
    std::int64_t floor = std::int64_t{32} << 20;
    // Free disk kept for the day's sales.
    std::int64_t reserve = std::int64_t{64} << 20;
};

// The most a package may unpack to (`package`), or a plain master may hold,
// when it replaces a master of `oldSize` bytes (-1: there is none) on a disk
// with `freeBytes` free (-1: unknown), and in `why` which of the limits that
// is.
std::int64_t Download_PackageLimit(const DownloadLimits& limits, std::int64_t oldSize, std::int64_t freeBytes,
                                   std::string& why, bool package = true);

// The most any other downloaded file may hold (a package's own bytes, a
// product update, kits, settings ...): the ceiling, and the free disk less
// the reserve; `why` says which binds.
std::int64_t Download_FileLimit(const DownloadLimits& limits, std::int64_t freeBytes, std::string& why);

enum class DownloadOutcome { Installed, Unchanged, Failed };

struct DownloadedFile {
    std::string name;  // as listed
    const DownloadKind* kind = nullptr;
    std::string path;  // where it is installed
    DownloadOutcome outcome = DownloadOutcome::Failed;
    bool leftOnServer = false;  // installed, but the server delete failed
    std::string why;            // a failure's reason
};

// One session's download step. Prepare and Install run on the
// user-interface thread; Fetch on the worker with what Prepare copied.
class DownloadStep {
public:
    // Modes 0 (after the send steps) and 9 (alone) download, from the
    // server folder `remoteFolder` ("Files/"), the files of the terminal
    // whose files path is `filesPath` (the local Files folder and the
    // terminal number: ".../Files/1234567") into that folder.
    // A package that would unpack to more than `limits` allow, a plain
    // master larger than they allow, or any file that would leave less free
    // disk than the reserve or pass the ceiling (as the server gives its
    // size before the fetch, or as its bytes come), is refused whole: the old
    // file stays, the file stays on the server, the row shows the cross, the
    // log says why.
    void Prepare(CommMode mode, const std::string& filesPath, const std::string& remoteFolder = "Files/",
                 const DownloadLimits& limits = {});
    bool Wanted() const { return wanted_ && !fetched_; }
    // Lists the server folder and fetches each of the terminal's files of a
    // known kind, in listing order (the others stay, named in one log line);
    // first removes the temporaries a crash left in Files/. A terminal whose
    // settings file is not in Files/ yet takes that first, and nothing else
    // unless it is then in place under the name the register reads it by:
    // the rest stays on the server, named in one log line. Touches no
    // program state. `show` hears of each receive row's fetch (under way,
    // then installed or failed), on the worker's thread.
    using RowNews = std::function<void(SessionRow, StepReport)>;
    void Fetch(FtpClient& ftp, const RowNews& show = {});
    // The log lines, what is built from a new master removed, and
    // gComm.gProductsUpdated; then the loaders of a full session (the staff
    // logged in found again), which change what a sale uses: while the
    // register's sale is open they wait for its end (Downloads_LoadWhenNoSale).
    // Whether product or client masters (or settings) arrived, on which the
    // callers restart. Once per Fetch.
    bool Install();

    const std::vector<DownloadedFile>& Files() const { return files_; }
    // The server folder the files come from ("Files/"), as Prepare had it.
    const std::string& RemoteFolder() const { return remote_; }
    // The names of the files this step took off the server (installed, or
    // found in place already), in order.
    std::vector<std::string> Taken() const;

private:
    bool InstallPackage(DownloadedFile& f, const std::string& fetched);
    void RefuseWhole(DownloadedFile& f, const std::string& detail, const std::string& bound);

    bool wanted_ = false, fetched_ = false, installed_ = false, mastersChanged_ = false;
    bool settingsFirst_ = false;  // no settings file in Files/ at Prepare
    CommMode mode_ = CommMode::Full;
    DownloadLimits limits_;
    std::string folder_, terminal_, remote_;
    std::vector<DownloadedFile> files_;
    std::vector<std::string> notes_;  // log lines written by the worker's step
    colItem serverFileItems_;         // the server folder's files, as last listed (gServerFileItems)
};

// Removes the temporaries of downloads a crash interrupted in `filesFolder`;
// the number removed.
int Downloads_RemoveStale(const std::string& filesFolder);

}  // namespace tarvo
