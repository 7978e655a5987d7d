#include "transfer/downloads.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "data/comm_state.h"
#include "data/data_state.h"
#include "data/indexes.h"
#include "data/log.h"
#include "data/master_files.h"
#include "data/product_updates.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "platform/files.h"
#include "platform/zip_unpack.h"
#include "sale/sale.h"
#include "sale/sale_start.h"
#include "sale/sale_state.h"
#include "screen/messages.h"

namespace tarvo {

namespace {

constexpr const char* kTemporaryPrefix = ".download-";

const DownloadKind kKinds[] = {
    {"PRD", 0, nullptr, DownloadAction::Restart, false, kProductMasterChanged,
     "GetUpdates: Failed in download of product:", true},
    {"PRC", 0, "PRD", DownloadAction::Restart, false, kProductMasterChanged,
     "GetUpdates: Failed in download of product:", true},
    {"KTD", 0, nullptr, DownloadAction::Restart, false, kKitsChanged,
     "GetUpdates: Failed in download of product:", true},
    {"KTM", 0, nullptr, DownloadAction::Restart, false, kKitsChanged,
     "GetUpdates: Failed in download of product:", true},
    {"SAL", 4, nullptr, DownloadAction::Salesmen, false, 0, "GetUpdates: Failed in download of salesman", false},
    {"CLI", 2, nullptr, DownloadAction::Restart, false, kClientMasterChanged,
     "GetUpdates: Failed in download of client :", true},
    {"CLC", 2, "CLI", DownloadAction::Restart, false, kClientMasterChanged,
     "GetUpdates: Failed in download of client :", true},
    {"CSH", 6, nullptr, DownloadAction::Cashiers, false, 0, "GetUpdates: Failed in download of cashier", false},
    {"MAN", 5, nullptr, DownloadAction::Managers, false, 0, "GetUpdates: Failed in download of manager", false},
    {"CTG", -1, nullptr, DownloadAction::Categories, false, 0, "GetUpdates: Failed in download of category", false},
    {"SET", 8, nullptr, DownloadAction::Restart, true, 0, "GetUpdates: Failed in download of settings", false},
    {"PRU", 1, nullptr, DownloadAction::ProductUpdate, false, 0, "GetUpdates: Failed in download of product update",
     false},
    {"CLU", 3, nullptr, DownloadAction::None, false, 0, "GetUpdates: Failed in download of client update", false},
    {"VND", 7, nullptr, DownloadAction::Vendors, false, kVendorsChanged,
     "GetUpdates: Failed in download of vendor file", false},
    {"PAX", 0, nullptr, DownloadAction::Aliases, false, kAliasesChanged, "GetUpdates: Failed in download of PAX file",
     false},
    {"LBL", -1, nullptr, DownloadAction::Restart, true, 0, "GetUpdates: Failed in download of label", false},
};

std::string Trimmed(const std::string& s) {
    const std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Do two files hold the same bytes?
bool SameBytes(const std::string& a, const std::string& b) {
    int fa = ::open(a.c_str(), O_RDONLY | O_CLOEXEC);
    if (fa < 0) return false;
    int fb = ::open(b.c_str(), O_RDONLY | O_CLOEXEC);
    if (fb < 0) {
        ::close(fa);
        return false;
    }
    const off_t sa = ::lseek(fa, 0, SEEK_END), sb = ::lseek(fb, 0, SEEK_END);
    bool same = sa >= 0 && sa == sb;
    if (same) {
        ::lseek(fa, 0, SEEK_SET);
        ::lseek(fb, 0, SEEK_SET);
        std::vector<char> ba(1 << 16), bb(1 << 16);
        for (;;) {
            const ssize_t na = ::read(fa, ba.data(), ba.size());
            if (na <= 0) {
                same = na == 0;
                break;
            }
            ssize_t got = 0;
            while (got < na) {
                const ssize_t nb = ::read(fb, bb.data() + got, static_cast<std::size_t>(na - got));
                if (nb <= 0) break;
                got += nb;
            }
            if (got != na || std::memcmp(ba.data(), bb.data(), static_cast<std::size_t>(na)) != 0) {
                same = false;
                break;
            }
        }
    }
    ::close(fa);
    ::close(fb);
    return same;
}

bool RenameInto(const std::string& from, const std::string& to, std::string& why) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        why = "cannot put " + to + " in place: " + std::strerror(errno);
        ::unlink(from.c_str());
        return false;
    }
    return true;
}

void Log(const std::string& text) { ProgramLog().Write(1, text); }

// The staff member logged in, found again by number in a table just loaded.
template <class Row, class Number>
std::int32_t FindAgain(const std::vector<Row>& table, std::int32_t count, Number number, const std::string& wanted) {
    for (std::int32_t i = 1; i <= count && static_cast<std::size_t>(i) < table.size(); ++i)
        if (Trimmed(number(table[static_cast<std::size_t>(i)])) == wanted) return i;
    return 0;
}

template <class Row, class Number>
std::string NumberAt(const std::vector<Row>& table, std::int32_t index, Number number) {
    if (index <= 0 || static_cast<std::size_t>(index) >= table.size()) return "";
    return Trimmed(number(table[static_cast<std::size_t>(index)]));
}

void ReloadCashiers(Sale& sale) {
    auto number = [](const CashierRow& r) { return r.CashierNumber; };
    const bool loggedIn = !gReg.gLoggedOut && gReg.gCashierIndex > 0;
    const std::string who = loggedIn ? NumberAt(gData.CashierTable, gReg.gCashierIndex, number) : "";
    Open_FileCashier();
    if (who.empty()) return;
    const std::int32_t again = FindAgain(gData.CashierTable, gData.gCashierCount, number, who);
    if (again > 0) {
        gReg.gCashierIndex = again;
        return;
    }
    Log("GetUpdates: cashier " + who + " is not in the new cashier file and is logged out");
    gReg.gCashierIndex = 0;
    Office().Logout(sale);
    MessageLine_Show("Cashier " + who + " is no longer on file: logged out", 5);
}

void ReloadManagers() {
    auto number = [](const ManagerRow& r) { return r.ManagerNumber; };
    const std::string who = NumberAt(gData.ManagerTable, gReg.gManagerIndex, number);
    Open_FileManager();
    if (who.empty()) return;
    const std::int32_t again = FindAgain(gData.ManagerTable, gData.gManagerCount, number, who);
    if (again > 0) {
        gReg.gManagerIndex = again;
        return;
    }
    Log("GetUpdates: manager " + who + " is not in the new manager file and is logged out");
    gReg.gManagerIndex = 0;
    gReg.gAuthorized = false;
    MessageLine_Show("Manager " + who + " is no longer on file: logged out", 5);
}

// The sale's salesperson (`index` in the table) found again in the new file:
// the index there, 0 when no longer on file.
std::int32_t ReloadSalesmen(std::int32_t index) {
    auto number = [](const SalesmanRow& r) { return r.SalesmanNumber; };
    const std::string who = NumberAt(gData.SalesmanTable, index, number);
    Open_FileSalesman();
    if (who.empty()) return index;
    const std::int32_t again = FindAgain(gData.SalesmanTable, gData.gSalesmanCount, number, who);
    if (again > 0) return again;
    Log("GetUpdates: salesperson " + who + " is not in the new salesperson file and is logged out");
    MessageLine_Show("Salesperson " + who + " is no longer on file: logged out", 5);
    return 0;
}

// One log line naming files after `head`, as many of them as the log's line
// (120 characters) holds.
std::string NamedFiles(const std::string& head, const std::vector<std::string>& names) {
    constexpr std::size_t kLine = 120, kMore = 16;  // room kept for " and 9999 more"
    std::string line = head;
    std::size_t named = 0;
    for (; named < names.size(); ++named) {
        std::string shown = names[named];
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
        const std::string item = (named ? ", \"" : " \"") + shown + "\"";
        const bool last = named + 1 == names.size();
        if (line.size() + item.size() > (last ? kLine : kLine - kMore)) break;
        line += item;
    }
    if (named < names.size()) line += " and " + std::to_string(names.size() - named) + " more";
    return line;
}

// The one log line of a session for the names left on the server.
std::string LeftOnServer(const std::vector<std::string>& names) {
    return NamedFiles("GetUpdates: " + std::to_string(names.size()) + " file(s) not for this terminal left there:",
                      names);
}

// Is the kind a master a package also brings (.PRD, .CLI)? Sent plain, it
// is held to the limits of the package.
bool PlainMaster(const DownloadKind& kind) {
    for (const DownloadKind& k : kKinds)
        if (k.unpackTo && std::strcmp(k.unpackTo, kind.extension) == 0) return true;
    return false;
}

// The size of a file, -1 when there is none.
std::int64_t FileSize(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

}  // namespace

namespace {

// The tightest of the ceiling (`most` names it), the size relative to the
// master replaced (`oldSize` >= 0) and the free disk less the reserve.
std::int64_t Limit(const DownloadLimits& limits, std::int64_t oldSize, std::int64_t freeBytes, const std::string& most,
                   std::string& why) {
    std::int64_t limit = limits.ceiling;
    why = most;
    if (oldSize >= 0) {
        const std::int64_t relative = oldSize > (limits.ceiling / std::max<std::int64_t>(limits.factor, 1))
                                          ? limits.ceiling
                                          : oldSize * limits.factor;
        const std::int64_t allowed = std::max(relative, limits.floor);
        if (allowed < limit) {
            limit = allowed;
            why = allowed == limits.floor ? most + " over a master of " + std::to_string(oldSize) + " bytes"
                                          : std::to_string(limits.factor) + " times the " + std::to_string(oldSize) +
                                                "-byte master it replaces";
        }
    }
    if (freeBytes >= 0) {
        const std::int64_t room = std::max<std::int64_t>(freeBytes - limits.reserve, 0);
        if (room < limit) {
            limit = room;
            why = "the free disk less the " + std::to_string(limits.reserve) + " bytes kept for the day's sales";
        }
    }
    return limit;
}

}  // namespace

std::int64_t Download_PackageLimit(const DownloadLimits& limits, std::int64_t oldSize, std::int64_t freeBytes,
                                   std::string& why, bool package) {
    return Limit(limits, oldSize, freeBytes,
                 package ? "the most a package may unpack to" : "the most a master may hold", why);
}

std::int64_t Download_FileLimit(const DownloadLimits& limits, std::int64_t freeBytes, std::string& why) {
    return Limit(limits, -1, freeBytes, "the most a downloaded file may hold", why);
}

bool Download_ForTerminal(const std::string& name, const std::string& terminal) {
    const std::string t = Trimmed(name);
    return !terminal.empty() && Download_KindOf(t) && t.size() == terminal.size() + 4 &&
           t.compare(0, terminal.size(), terminal) == 0 && t[terminal.size()] == '.';
}

const DownloadKind* Download_KindOf(const std::string& name) {
    if (name.size() < 3) return nullptr;
    const std::string end = name.substr(name.size() - 3);
    for (const DownloadKind& k : kKinds) {
        const std::string upper = k.extension;
        std::string lower = upper;
        for (char& c : lower) c = Lower(c);
        if (end == upper || end == lower) return &k;
    }
    return nullptr;
}

std::string Download_NameProblem(const std::string& name) {
    const std::string t = Trimmed(name);
    if (t.empty()) return "an empty name";
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F) return "a control character in the name";
    if (t.find('/') != std::string::npos || t.find('\\') != std::string::npos) return "a folder in the name";
    if (t.find("..") != std::string::npos) return "\"..\" in the name";
    if (t[0] == '.') return "a hidden file's name";
    return "";
}

int Downloads_RemoveStale(const std::string& filesFolder) {
    int removed = 0;
    DIR* d = ::opendir(filesFolder.c_str());
    if (!d) return 0;
    std::vector<std::string> stale;
    while (dirent* e = ::readdir(d))
        if (std::strncmp(e->d_name, kTemporaryPrefix, std::strlen(kTemporaryPrefix)) == 0) stale.push_back(e->d_name);
    ::closedir(d);
    for (const std::string& name : stale)
        if (::unlink((filesFolder + "/" + name).c_str()) == 0) ++removed;
    if (removed > 0) SyncFolderOf(filesFolder + "/" + stale.front());
    return removed;
}

void DownloadStep::Prepare(CommMode mode, const std::string& filesPath, const std::string& remoteFolder,
                           const DownloadLimits& limits) {
    if (fetched_) return;
    mode_ = mode;
    limits_ = limits;
    wanted_ = mode == CommMode::Full || mode == CommMode::DownloadOnly;
    const std::string::size_type slash = filesPath.rfind('/');
    folder_ = slash == std::string::npos ? "." : filesPath.substr(0, slash);
    terminal_ = slash == std::string::npos ? filesPath : filesPath.substr(slash + 1);
    // Without a terminal number no name is this terminal's.
    if (terminal_.empty()) wanted_ = false;
    settingsFirst_ = wanted_ && !FileExists(filesPath + ".SET");
    remote_ = remoteFolder;
    while (!remote_.empty() && (remote_.back() == '/' || remote_.back() == '\\')) remote_.pop_back();
    // Never the login folder itself: the uploads go there.
    if (remote_.empty()) wanted_ = false;
}

// A fetched package (`fetched`) unpacked within the limits and put in
// place with its master, the master first; false, with f.why, when it is
// refused or cannot be installed (nothing of it is left then).
bool DownloadStep::InstallPackage(DownloadedFile& f, const std::string& fetched) {
    std::string target = f.path.substr(0, f.path.size() - 3) + f.kind->unpackTo;
    target = FindFileNoCase(folder_, target.substr(target.rfind('/') + 1));
    std::string unpacked, why, bound;
    const std::int64_t limit = Download_PackageLimit(limits_, FileSize(target), FreeDiskBytes(folder_), bound);
    if (!Zip_UnpackOne(fetched, folder_, limit, unpacked, &why)) {
        ::unlink(fetched.c_str());
        f.why = f.name + ": " + why;
        if (why.rfind("the package unpacks to ", 0) == 0 || why.rfind("the package's file is larger", 0) == 0)
            RefuseWhole(f, why, bound);
        return false;
    }
    if (SameBytes(fetched, f.path) && SameBytes(unpacked, target)) {
        // Fetched and unpacked before (its server delete failed then).
        ::unlink(fetched.c_str());
        ::unlink(unpacked.c_str());
        f.outcome = DownloadOutcome::Unchanged;
        return true;
    }
    if (!RenameInto(unpacked, target, f.why) || !RenameInto(fetched, f.path, f.why)) {
        // The master went first: a crash between the two renames fetches
        // the package again and unpacks the same master.
        ::unlink(unpacked.c_str());
        ::unlink(fetched.c_str());
        return false;
    }
    SyncFolderOf(f.path);
    f.outcome = DownloadOutcome::Installed;
    return true;
}

// A file past its limits: the details in the log (its lines are cut at 120
// characters, so they go on lines of their own), the failure's reason short.
void DownloadStep::RefuseWhole(DownloadedFile& f, const std::string& detail, const std::string& bound) {
    notes_.push_back("GetUpdates: " + f.name + ": " + detail);
    notes_.push_back("GetUpdates: " + f.name + ": the limit is " + bound);
    f.why = f.name + (f.kind->unpackTo ? ": the package is refused whole" : ": the file is refused whole");
}

void DownloadStep::Fetch(FtpClient& ftp, const RowNews& show) {
    if (!Wanted()) return;
    auto tell = [&show](const DownloadKind& kind, StepReport what) {
        if (show && kind.row >= 0)
            show(static_cast<SessionRow>(static_cast<int>(SessionRow::ProductComplete) + kind.row), what);
    };
    // Each file ends here: its row shows whether it is in place.
    auto done = [&](DownloadedFile& f) {
        tell(*f.kind, f.outcome == DownloadOutcome::Failed ? StepReport::Failed : StepReport::Passed);
        files_.push_back(std::move(f));
    };
    fetched_ = true;
    if (const int n = Downloads_RemoveStale(folder_); n > 0)
        notes_.push_back("GetUpdates: " + std::to_string(n) + " unfinished download(s) of an earlier session removed");

    const FtpResult listed = ftp.ListFiles(remote_, serverFileItems_);
    if (!listed.ok()) {
        if (listed.status != FtpStatus::NotFound) notes_.push_back("GetUpdates: " + listed.text);
        return;
    }
    if (ftp.ListingLeft() > 0)
        notes_.push_back("GetUpdates: the listing of \"" + remote_ + "\" was cut at " +
                         std::to_string(serverFileItems_.Count()) + " names; " + std::to_string(ftp.ListingLeft()) +
                         " more left on the server for a later session");
    std::vector<std::string> others;  // not this terminal's: they stay on the server
    struct Listed {
        std::string name;
        const DownloadKind* kind;
    };
    std::vector<Listed> mine;  // this terminal's, in listing order
    for (const clsItem& item : serverFileItems_) {
        const std::string& name = item.Name();
        const DownloadKind* kind = Download_KindOf(name);
        if (!kind) {
            if (!item.Directory() && !Trimmed(name).empty()) others.push_back(name);
            continue;
        }
        if (item.Directory()) {
            notes_.push_back("GetUpdates: \"" + name + "\" is a folder; it stays on the server");
            continue;
        }
        if (const std::string problem = Download_NameProblem(name); !problem.empty()) {
            notes_.push_back("GetUpdates: \"" + name + "\" refused (" + problem + "); it stays on the server");
            continue;
        }
        if (!Download_ForTerminal(name, terminal_)) {
            others.push_back(name);
            continue;
        }
        mine.push_back({name, kind});
    }
    // Fetches one of the terminal's files, installs it and deletes it on
    // the server; whether it is in place.
    auto take = [&](const std::string& name, const DownloadKind* kind) {
        DownloadedFile f;
        f.name = name;
        f.kind = kind;
        f.path = FindFileNoCase(folder_, Trimmed(name));
        const std::string remote = remote_.empty() ? name : remote_ + "/" + name;

        tell(*kind, StepReport::Started);
        // Every file leaves the free disk kept for the day's sales; a plain
        // master is held to what its package may unpack to as well. By the
        // size the server gives before the fetch, and by the bytes as they
        // come (a server that gives no size, or a wrong one).
        std::string bound;
        const std::int64_t limit =
            PlainMaster(*kind) ? Download_PackageLimit(limits_, FileSize(f.path), FreeDiskBytes(folder_), bound, false)
                               : Download_FileLimit(limits_, FreeDiskBytes(folder_), bound);
        std::int64_t given = -1;
        if (ftp.Size(remote, given).ok() && given > limit) {
            RefuseWhole(f,
                        "the server gives " + std::to_string(given) + " bytes, more than the " + std::to_string(limit) +
                            " it may hold",
                        bound);
            done(f);
            return false;
        }
        std::string fetched;
        const FtpResult got = ftp.GetToTemporary(remote, folder_, fetched, limit);
        if (got.status == FtpStatus::TooLarge) {
            RefuseWhole(f, "more than the " + std::to_string(limit) + " bytes it may hold came; the fetch was stopped",
                        bound);
            done(f);
            return false;
        }
        if (!got.ok()) {
            f.why = got.text;
            done(f);
            return false;
        }
        if (kind->unpackTo) {
            if (!InstallPackage(f, fetched)) {
                done(f);
                return false;
            }
        } else if (SameBytes(fetched, f.path)) {
            // Fetched before, its server delete failed then: nothing new.
            ::unlink(fetched.c_str());
            f.outcome = DownloadOutcome::Unchanged;
        } else {
            if (!RenameInto(fetched, f.path, f.why)) {
                done(f);
                return false;
            }
            SyncFolderOf(f.path);
            f.outcome = DownloadOutcome::Installed;
        }
        // Only what is safely in place is deleted on the server.
        if (const FtpResult del = ftp.Delete(remote); !del.ok()) {
            f.leftOnServer = true;
            f.why = del.text;
        }
        done(f);
        return true;
    };
    // A terminal without its settings file has not been shown to be this
    // register's (a number mistyped is another register's): its settings
    // file comes first, and nothing else is taken off the server, where the
    // register it belongs to waits for it, until that has come.
    if (settingsFirst_) {
        const auto settings = std::find_if(mine.begin(), mine.end(),
                                           [](const Listed& l) { return std::strcmp(l.kind->extension, "SET") == 0; });
        // Come: in place under the name the register reads it by.
        const bool came = settings != mine.end() && take(settings->name, settings->kind) &&
                          FileExists(folder_ + "/" + terminal_ + ".SET");
        if (settings != mine.end()) mine.erase(settings);
        if (!came) {
            std::vector<std::string> left;
            for (const Listed& l : mine) left.push_back(l.name);
            if (!left.empty())
                notes_.push_back(NamedFiles("GetUpdates: no settings file " + terminal_ +
                                                ".SET came; nothing else was taken, left there:",
                                            left));
            mine.clear();
        }
    }
    for (const Listed& l : mine) take(l.name, l.kind);
    if (!others.empty()) notes_.push_back(LeftOnServer(others));
}

namespace {

// One downloaded file's loader, run on the user-interface thread with no
// sale open in `sale`, the register's; `newProducts`: a new product master
// came in the same session.
void Download_Load(Sale& sale, DownloadAction action, const std::string& name, bool newProducts) {
    switch (action) {
    case DownloadAction::None:
    case DownloadAction::Restart: break;
    case DownloadAction::Salesmen:
        // The salesperson of the register's sale is found again in a new file.
        sale.TakeSalesperson(ReloadSalesmen(sale.State().salesmanIndex));
        break;
    case DownloadAction::Cashiers: ReloadCashiers(sale); break;
    case DownloadAction::Managers: ReloadManagers(); break;
    case DownloadAction::Categories: Read_FileCategory(); break;
    case DownloadAction::ProductUpdate:
        if (newProducts)
            Log("GetUpdates: " + name + " waits for the next start, which loads the new product master first");
        else
            Process_ProductUpdate();
        break;
    case DownloadAction::Vendors: Parse_Filevendor(); break;
    case DownloadAction::Aliases: Index_Pax(); break;
    }
}

}  // namespace

std::vector<std::string> DownloadStep::Taken() const {
    std::vector<std::string> taken;
    for (const DownloadedFile& f : files_)
        if (f.outcome != DownloadOutcome::Failed) taken.push_back(Trimmed(f.name));
    return taken;
}

bool DownloadStep::Install() {
    if (!fetched_ || installed_) return mastersChanged_;
    installed_ = true;
    for (const std::string& note : notes_) Log(note);
    gComm.gProductsUpdated = false;
    const bool full = mode_ == CommMode::Full;
    // At the first start the IT person learns what came for the number typed.
    if (!full)
        if (const std::vector<std::string> taken = Taken(); !taken.empty())
            Log(NamedFiles("GetUpdates: taken from the back office into Files/:", taken));

    // A product update written onto the old working file would be saved over
    // the new product master: it waits for the next start, which applies it
    // after loading the master.
    bool newProducts = false;
    for (const DownloadedFile& f : files_)
        if (f.outcome == DownloadOutcome::Installed && f.kind->changes == kProductMasterChanged) newProducts = true;

    struct Load {
        DownloadAction action;
        std::string name;
    };
    std::vector<Load> loads;
    for (const DownloadedFile& f : files_) {
        const DownloadKind& k = *f.kind;
        if (f.outcome == DownloadOutcome::Failed) {
            Log(std::string(k.failText) + (k.failWithReason ? " " : ": ") + f.why);
            if (full) MessageLine_Show("Download of " + f.name + " failed; the old file is kept", 5);
            continue;
        }
        if (f.leftOnServer)
            Log("GetUpdates: " + f.name +
                " could not be deleted on the server and is fetched again next time: " + f.why);
        if (f.outcome == DownloadOutcome::Unchanged) continue;
        if (k.action == DownloadAction::Restart && (full || k.restartAtFirst)) gComm.gProductsUpdated = true;
        // The first start loads everything itself (and finds a new master
        // by its file identity); nothing of the running register is touched.
        if (!full) continue;
        // What the next start builds afresh goes now, so that a stop before
        // the loaders have run still finds it gone.
        if (k.changes) Masters_Changed(k.changes);
        if (k.action != DownloadAction::None && k.action != DownloadAction::Restart)
            loads.push_back({k.action, f.name});
    }
    if (!loads.empty())
        Downloads_LoadWhenNoSale([loads = std::move(loads), newProducts](Sale& sale) {
            for (const Load& l : loads) Download_Load(sale, l.action, l.name, newProducts);
        });
    mastersChanged_ = gComm.gProductsUpdated;
    return mastersChanged_;
}

}  // namespace tarvo
