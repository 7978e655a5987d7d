#include "startup/startup_sequence.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>

#include "common/cp1252.h"
#include "config/settings.h"
#include "data/folders.h"
#include "data/log.h"
#include "platform/files.h"
#include "platform/program_lock.h"
#include "print/printer_output.h"
#include "register/special_page.h"
#include "transfer/backoffice_session.h"
#include "transfer/downloads.h"

namespace tarvo {

namespace {
void Log(const std::string& text) { ProgramLog().Write(1, text); }

const char kSetupMissing[] = "Setup file is not locally available. Must be downloaded before program can begin.";

// What reading the identity file changed about its mode, once the log is open.
void LogIdentityNotice(StartupContext& ctx) {
    if (std::string notice = ctx.identity->TakeNotice(); !notice.empty()) Log(notice);
}

// A whole number of seconds or names above 0, else 0 (the FTP client's own).
long PositiveWhole(const std::string& text) {
    if (text.empty() || text.size() > 9) return 0;
    for (char c : text)
        if (c < '0' || c > '9') return 0;
    return std::stol(text);
}

// The FTP account's TLS and limits; a CA file named without a folder is in
// the program folder.
void LoadFtpConfig(StartupContext& ctx) {
    ServerValues& s = gConstants.servers;
    s.gFtpTls = ctx.identity->Get("FtpTls") == "1";
    s.gFtpCaFile = ctx.identity->Get("FtpCaFile");
    if (!s.gFtpCaFile.empty() && s.gFtpCaFile.front() != '/') s.gFtpCaFile = ctx.programFolder + "/" + s.gFtpCaFile;
    s.gFtpTransferDeadlineS = PositiveWhole(ctx.identity->Get("FtpTransferDeadline"));
    s.gFtpSessionDeadlineS = PositiveWhole(ctx.identity->Get("FtpSessionDeadline"));
    s.gFtpListingCap = PositiveWhole(ctx.identity->Get("FtpListingCap"));
}

// Why the CA file for the FTP server's certificate cannot be read; "" when
// it can, or when none is named or TLS is not asked for.
std::string CaFile_Problem() {
    const ServerValues& s = gConstants.servers;
    if (!s.gFtpTls || s.gFtpCaFile.empty()) return {};
    int fd = ::open(s.gFtpCaFile.c_str(), O_RDONLY | O_CLOEXEC);
    char c;
    if (fd >= 0 && ::read(fd, &c, 1) >= 0) {
        ::close(fd);
        return {};
    }
    const int error = errno;
    if (fd >= 0) ::close(fd);
    return "The CA file " + s.gFtpCaFile + " (FtpCaFile in Tarvo.ini) cannot be read: " + std::strerror(error) + ".";
}

// Why the first download brought no settings file: the session reached no
// back office (and says why), or the back office had none for this terminal.
std::string FirstDownload_Failure(const StartupContext& ctx) {
    // A CA file named but not there fails the TLS check as an untrusted
    // certificate would: the file is the thing to mend, so it is named.
    std::string why = CaFile_Problem();
    if (!why.empty()) return why;
    why = ctx.comm ? ctx.comm->FailureReason() : std::string();
    if (why.empty())
        why = "The back office has no settings file " + gTerminalNumber +
              ".SET for this terminal, or it could not be fetched (the log says why).";
    return why;
}

// What the session took off the back office although the settings file did
// not come, for the box: a person must know that files of the number typed
// left the server. "" when nothing was taken.
std::string TakenWithoutSettings(const StartupContext& ctx) {
    const std::vector<std::string> taken = ctx.comm ? ctx.comm->Taken() : std::vector<std::string>();
    if (taken.empty()) return "";
    std::string names;
    for (const std::string& n : taken) names += (names.empty() ? "" : ", ") + n;
    return "Taken from the back office into " + ctx.programFolder + "/Files although no settings file came: " + names +
           ". They are terminal " + gTerminalNumber +
           "'s: put them back on the back office if that number is not this register's.";
}

// The settings file did not come: the log says so and why, and the box's
// text says both and what was taken without it (the log named those as
// they came, "GetUpdates: taken ...").
std::string SetupMissing_Said(const StartupContext& ctx) {
    Log(kSetupMissing);
    // Why, as the log has it: the store's IT person can act on that.
    const std::string reason = FirstDownload_Failure(ctx);
    Log(reason);
    const std::string taken = TakenWithoutSettings(ctx);
    return std::string(kSetupMissing) + "\n" + reason + (taken.empty() ? "" : "\n" + taken);
}

// The check's own words, with a capital: "The Internet check had no answer
// from <address>: <why>".
std::string NoInternetReason(const StartupContext& ctx, const InternetAnswer& check) {
    std::string why = check.note.empty() ? "the Internet check had no answer from " + ctx.internet.url : check.note;
    if (!why.empty() && why[0] >= 'a' && why[0] <= 'z') why[0] = static_cast<char>(why[0] - 'a' + 'A');
    return why;
}

// Can the settings file be opened for reading?
bool SettingsFileAvailable() {
    int fd = ::open((gConstants.paths.gFilesPath + ".SET").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}
}  // namespace

bool IsTerminalNumber(const std::string& text) {
    if (text.size() != 7) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

void LoadMachineConfig(StartupContext& ctx) {
    if (!ctx.identity) return;
    if (auto url = ctx.identity->Get("InternetCheckUrl"); !url.empty()) ctx.internet.url = url;
    ctx.dial.connect = ctx.identity->Get("DialCommand");
    ctx.dial.hangUp = ctx.identity->Get("HangUpCommand");
    ctx.dial.passwordFolder = ctx.programFolder + "/Files";  // beside Dial.Set
    gPrint.gScreenIsPrinter = ctx.identity->Get("PrintToScreen") == "1";
    gConstants.webPageKeys.key18 = {ctx.identity->Get("WebKey18Label"), ctx.identity->Get("WebKey18Host")};
    gConstants.webPageKeys.key20 = {ctx.identity->Get("WebKey20Label"), ctx.identity->Get("WebKey20Host")};
    const IniKey agency[] = {"DepositAgency1", "DepositAgency2", "DepositAgency3"};
    static_assert(std::size(agency) == std::tuple_size_v<decltype(gConstants.depositAgency)>);
    for (std::size_t i = 0; i < gConstants.depositAgency.size(); ++i)
        gConstants.depositAgency[i] = Utf8ToCp1252(ctx.identity->Get(agency[i]));
    gConstants.servers.gCardGatewayUrl = ctx.identity->Get("CardGatewayUrl");
    gConstants.servers.gCardGatewayCaFile = ctx.identity->Get("CardGatewayCaFile");
    gConstants.servers.gSupportMail = ctx.identity->Get("SupportMail");
    LoadFtpConfig(ctx);
}

bool Communicate_First(StartupContext& ctx) {
    const ConnectionValues conn = ctx.identity->Connection();
    gConstants.servers.gFtpHost = conn.ftpHost;
    gConstants.servers.gFtpUser = conn.ftpUser;
    gConstants.servers.gFtpPassword = conn.ftpPassword;

    // With no back office to fetch from, neither the Internet check nor a
    // dial-up can help: say what is missing and where it goes. Without a
    // back office no session fetches the rest later either: a start by hand
    // needs every file the back office keeps for the terminal, not only the
    // settings (without cashiers nobody can log in).
    if (conn.ftpHost.empty() && conn.ftpHostAlternate.empty()) {
        const std::string& t = gTerminalNumber;
        const std::string text =
            "No back office is configured for this register. Add its FTP server to " + ctx.identity->Path() +
            " (FtpHost=, FtpUser=, FtpPassword=, and InternetCheckUrl=), or copy this terminal's files from the back "
            "office into " +
            ctx.programFolder + "/Files: " + t + ".SET (the settings), " + t + ".CSH (the cashiers) and " + t +
            ".PRD (the products) at least, and the managers (.MAN), clients (.CLI), salespeople (.SAL), "
            "categories (.CTG), vendors (.VND), kits (.KTM, .KTD), aliases (.PAX) and label (.LBL) it has for "
            "this terminal; then start the register again.";
        Log("Communicate_First: no back-office host (FtpHost) in Tarvo.ini, nothing to fetch the settings from");
        ctx.view->MessageBox(text);
        return false;
    }

    // Without the Internet the register cannot go on: the box says so, where
    // the one of a download without its settings file keeps the form.
    static constexpr const char* kOkEnds = "OK ends the program; start it again once the Internet check answers.";
    const InternetAnswer check = Internet_Ask(ctx.internet, ctx.Stop());
    if (ctx.Cancelled()) return false;
    gComm.gInternetAvailable = check.online;
    int result = 1;
    bool dialled = false;
    std::string dialWhy;
    // What the dial-up said last (logged as it comes), for the box.
    std::vector<std::string> dialNotes;
    if (!gComm.gInternetAvailable) {
        DialValues v{gComm.gDialEntry, gComm.gDialUser, gComm.gDialPassword};
        result = ReadDialSettings(ctx.programFolder, v, &dialWhy);
        if (result == 1) {
            gComm.gDialEntry = v.entry;
            gComm.gDialUser = v.user;
            gComm.gDialPassword = v.password;
            dialled = true;
            result = RasDialConnect(
                ctx.dial, v, [&] { return gComm.gInternetAvailable = Internet_Check(ctx.internet, ctx.Stop()); },
                ctx.Stop(),
                [&dialNotes](const std::string& note) {
                    Log(note);
                    dialNotes.push_back(note);
                });
            if (ctx.Cancelled()) {
                if (result == 1) RasDialHangUp(ctx.dial, v, ctx.Stop());
                return false;
            }
        } else {
            Log("Communicate_First: " + dialWhy);
        }
    }
    if (result == 2) {
        // Always English: the settings (and so the language) are not read yet.
        // A store on a network line has no dial-up: under the box's own text,
        // the check that failed first and that no dial-up is set up.
        const std::string text =
            MessageText(gConstants.tables, Message::ErrorTheDialUpConfigurationFileDoesNotExist, 1);
        const std::string why = NoInternetReason(ctx, check) + "; and no dial-up is set up (" + dialWhy +
                                "). Start the back office's Internet check or correct InternetCheckUrl in " +
                                ctx.identity->Path() + ".";
        Log(text);
        Log(why);
        ctx.view->MessageBox(text + "\n" + why + "\n" + kOkEnds);
        return false;
    }
    if (result != 1) {
        // A line the dial command half brought up is taken down again.
        if (dialled) RasDialHangUp(ctx.dial, {gComm.gDialEntry, gComm.gDialUser, gComm.gDialPassword}, ctx.Stop());
        // Under the box's own text, as the box without Dial.Set has it: the
        // check that failed first, and what the dial-up did.
        std::string did;
        if (ctx.dial.connect.empty())
            did = "no dial command is configured (DialCommand in Tarvo.ini)";
        else
            did = Dial_Failure(dialNotes);
        const std::string text = "You require a default dialup connection to the Internet in this computer.";
        const std::string why = NoInternetReason(ctx, check) + "; and the dial-up did not connect: " + did +
                                ". Start the back office's Internet check or correct InternetCheckUrl in " +
                                ctx.identity->Path() + ".";
        Log("Communicate_First: no connection to the Internet could be made");
        Log(why);
        ctx.view->MessageBox(text + "\n" + why + "\n" + kOkEnds);
        return false;
    }
    gComm.gCommResult = ctx.comm ? ctx.comm->Run(CommMode::DownloadOnly, gComm.gCommHidden) : CommResult::Done;
    if (dialled) RasDialHangUp(ctx.dial, {gComm.gDialEntry, gComm.gDialUser, gComm.gDialPassword}, ctx.Stop());
    // The program ends: what the caller would do next (a message, the log)
    // is not done.
    return !ctx.Cancelled();
}

StartupOutcome StartupSequence(StartupContext& ctx) {
    // One register per program folder, before any other file is opened or
    // made: two copies saving at once would mix their documents, and a second
    // one loading the working files would cut them under the first.
    std::string why;
    switch (ProgramFolder_Lock(ctx.programFolder, &why)) {
    case FolderLock::Taken: break;
    case FolderLock::InUse:
        ctx.view->MessageBox("Another copy of the register is already running on the program folder " +
                             ctx.programFolder + ". Only one register can run on a program folder.");
        return StartupOutcome::EndProgram;
    case FolderLock::Failed:
        ctx.view->MessageBox("The program folder " + ctx.programFolder + " cannot be locked for this register (" + why +
                             ").");
        return StartupOutcome::EndProgram;
    }

    // A download the program's end cut short left its temporary copy (the
    // back office still has the file): it goes before anything is fetched.
    const int staleDownloads = Downloads_RemoveStale(ctx.programFolder + "/Files");

    // Texts first, in English, so every form and message can use them.
    FillTextTables(gConstants.tables);
    gSettings.gLanguage = 1;

    if (!ctx.decoder || !ctx.decoder->Initialize()) {
        ctx.view->MessageBox("Unable to initialize compression engine.");
        return StartupOutcome::EndProgram;
    }
    std::string folderProblems = Folders_Check(ctx.programFolder, gSettings);

    if (!ctx.identity->Load()) {
        ctx.view->MessageBox("The terminal identity file " + ctx.identity->Path() + " cannot be read.");
        return StartupOutcome::EndProgram;
    }
    LoadMachineConfig(ctx);
    std::string number = ctx.identity->TerminalNumber();
    if (!IsTerminalNumber(number)) return StartupOutcome::ShowTerminalForm;

    ctx.view->ProgressLine(1, "Retrieving Terminal Number");
    gTerminalNumber = number;
    InitConstants(gConstants, ctx.programFolder, gTerminalNumber, ctx.identity->Connection());
    Log_Open(gConstants.paths.gFilesPath + ".LOG");
    if (!folderProblems.empty()) Log(folderProblems);
    WebPageKeys_Caption(gConstants.tables);
    LogIdentityNotice(ctx);
    if (staleDownloads > 0)
        Log("Start: " + std::to_string(staleDownloads) + " download temporary file(s) a stopped session left removed");
    // A register stopped mid-session may have left an upload with card
    // numbers in Files/; it goes before anything else runs.
    Session_RemoveLeftovers();
    // A link where a working file belongs is never written through (every
    // opener refuses it); the operator is told which, once, at start.
    if (const auto links = Folders_LinkedFiles(gConstants.paths.gDataPath, gConstants.paths.gFilesPath);
        !links.empty()) {
        std::string names;
        for (const std::string& l : links) names += (names.empty() ? "" : ", ") + l;
        const std::string text = "Error: these files of the register are symbolic links and will not be written: " +
                                 names + ". Put the files themselves in their place.";
        Log(text);
        ctx.view->MessageBox(text);
    }

    bool downloadTried = false;
    for (;;) {
        if (ctx.Cancelled()) return StartupOutcome::EndProgram;
        Log_Open(gConstants.paths.gFilesPath + ".LOG");
        ctx.view->ProgressLine(1, "Terminal Number: " + gTerminalNumber);
        if (SettingsFileAvailable()) break;
        ctx.view->ShowForm();
        ctx.view->ProgressLine(2, "Setup File Not Available");
        ctx.view->ProgressLine(3, "Initiating Communication");
        if (downloadTried) {
            ctx.view->MessageBox(SetupMissing_Said(ctx) +
                                 "\nTo register this computer under another terminal number, delete the "
                                 "TerminalNumber line from " +
                                 ctx.identity->Path() + ".");
            return StartupOutcome::EndProgram;
        }
        if (!Communicate_First(ctx)) return StartupOutcome::EndProgram;
        if (ctx.Cancelled()) return StartupOutcome::EndProgram;
        downloadTried = true;
    }
    ctx.view->ProgressLine(2, "Setup File Available");
    ctx.view->ProgressLine(3, "");
    return StartupOutcome::OpenRegister;
}

TerminalFormResult TerminalForm_Register(StartupContext& ctx, const std::string& text) {
    if (!IsTerminalNumber(text)) {
        ctx.view->MessageBox("Terminal number must be 7 digits");
        return TerminalFormResult::StayOpen;
    }
    // Tarvo.ini as it stands now: what the last box told the IT person to
    // correct there, while the form waited, is what this try uses.
    if (!ctx.identity->Load()) {
        ctx.view->MessageBox("The terminal identity file " + ctx.identity->Path() + " cannot be read.");
        return TerminalFormResult::StayOpen;
    }
    LoadMachineConfig(ctx);
    gTerminalNumber = text;
    SetTerminalPaths(gConstants.paths, ctx.programFolder, text);
    Log_Open(gConstants.paths.gFilesPath + ".LOG");
    LogIdentityNotice(ctx);
    gComm.gCommHidden = false;
    // A settings file put in place by hand (a back office down or none yet)
    // is enough to start from: the number is kept at once, and the sessions
    // of the register fetch the rest later. Otherwise the number is kept
    // only once its settings file has come: a number mistyped, or one the
    // back office cannot serve yet, would skip this form at every later
    // start and fail the same way.
    if (!SettingsFileAvailable()) {
        if (!Communicate_First(ctx) || ctx.Cancelled()) return TerminalFormResult::EndProgram;
        if (!SettingsFileAvailable()) {
            ctx.view->MessageBox(SetupMissing_Said(ctx) + "\nThe terminal number " + text +
                                 " is not kept: correct it, or what the line above names, and Register again.");
            return TerminalFormResult::StayOpen;
        }
    }
    // Only the number's own line changes: whatever else the file holds now
    // is kept as it stands.
    std::string error;
    if (!ctx.identity->SaveValue("TerminalNumber", text, &error)) {
        // In the log too: the box goes, and the IT person looks there later.
        const std::string said = "Error: the terminal number could not be saved (" + error + ").";
        Log("TerminalForm_Register: " + said);
        ctx.view->MessageBox(said);
        return TerminalFormResult::StayOpen;
    }
    return TerminalFormResult::Restart;
}

}  // namespace tarvo
