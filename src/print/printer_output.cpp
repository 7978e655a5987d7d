#include "print/printer_output.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "common/money.h"
#include "config/constants.h"
#include "config/settings.h"
#include "data/data_state.h"
#include "data/log.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "platform/background_runner.h"
#include "platform/serial_port.h"
#include "print/devices.h"
#include "print/printer_codes.h"
#include "print/spooler.h"
#include "sale/key_hold.h"
#include "sale/sale_start.h"
#include "screen/controls.h"
#include "screen/messages.h"
#include "screen/screen_model.h"

namespace tarvo {

PrintState gPrint;

namespace {

// File: a printer port mapped to a plain file, written on the spot (a
// file takes its bytes without a device's waits).
enum class Sink { None, Capture, Held, File };

// A printout's bytes for the print server or a port: made on the window's
// thread, sent on the register's runner, one after the other in the order
// they were made.
struct HeldJob {
    enum class Kind {
        Printout,    // a printout through the receipt printer
        Kick,        // a drawer kick through the receipt printer
        DrawerPort,  // a drawer kick on the drawer's own serial port
        Raw,         // bytes with line rules of their own (the labels)
    };
    Kind kind = Kind::Printout;
    bool spooler = false;  // else a port
    std::string wanted;    // the spooler's queue asked for, empty for the server's default
    std::string path;      // the port's device
    std::optional<LineSettings> line;
    int drawerPort = 0;  // the drawer's COM number
    std::string data;
};

// What sending a job met (written on the runner, read after its completion).
struct Met {
    bool opened = true;    // the queue found, the port opened
    bool written = true;   // the port took every byte
    bool sent = true;      // the queue took the job, the port's output left
    bool skipped = false;  // not tried: the print server was lost before it
    std::string error, closeError;
};

// The printouts of one Printout_Spooled: their jobs and what they met.
struct Batch {
    std::vector<std::pair<std::shared_ptr<const HeldJob>, std::shared_ptr<Met>>> jobs;
    // Set on the runner when a queue was not found: the jobs after it are
    // not tried, as printing is switched off.
    std::shared_ptr<bool> lost = std::make_shared<bool>(false);
    // The completions of printouts asked for inside this one.
    std::vector<std::function<void()>> after;
};

// The receipt printer output (file 20 of the register).
struct Output {
    Sink sink = Sink::None;
    HeldJob job;      // the printout under way (Sink::Held), sent at its close
    DevicePort file;  // Sink::File
    bool writeFailed = false;
    // An on-screen printout made while another is up is built here and
    // waits behind it (Printout_Wait), so that the one shown stays whole.
    bool behind = false;
    // A drawer kick in print-to-screen mode: no printout to read, so nothing
    // goes on the screen (the printout shown stays, none is put up).
    bool kickOnScreen = false;
    std::string behindText;
    std::vector<TextSpan> behindWide;
    // Columns used on the printout's last line on the screen, a double-width
    // character counting two: a line goes on at the next as on paper.
    int panelColumn = 0;
    // A printout on the screen ended without feed or cut (Printer_End): the
    // next one goes on below it, as on paper (the communication log's
    // heading, its lines and its end are one printout).
    bool screenGoesOn = false;
    // The Printout_Spooled under way; null when none is.
    std::shared_ptr<Batch> batch;
};
Output gOut;
std::string* gCapture = nullptr;

void LogLine(const std::string& text) { ProgramLog().Write(1, text); }

PrinterType Type() { return gSettings.gPrinterType; }

std::string ProgramFolder() {
    if (!gConstants.paths.programFolder.empty()) return gConstants.paths.programFolder;
    return Reg().programFolder;
}

// The panel Txt_Printer, when the register window is there.
void Panel_Append(const std::string& text) {
    if (!Reg().screen || gOut.kickOnScreen) return;
    if (gOut.behind)
        gOut.behindText += text;
    else
        Screen().AppendText(kPrintout, text);
}

// Text on the panel as paper takes it: what goes past the paper's width
// goes on at the start of the next line (the blanks at the break dropped),
// never making the printout wider than its paper.
void Panel_AppendText(const std::string& text) {
    const int width = gPrint.gLineWidth > 0 ? gPrint.gLineWidth : 40;
    std::string out;
    out.reserve(text.size() + 2);
    bool broke = false;
    for (char c : text) {
        if (c == '\n' || c == '\r') {
            if (c == '\n') gOut.panelColumn = 0;
            out += c;
            broke = false;
            continue;
        }
        if (gOut.panelColumn >= width) {
            out += "\r\n";
            gOut.panelColumn = 0;
            broke = true;
        }
        if (broke && c == ' ') continue;
        broke = false;
        out += c;
        ++gOut.panelColumn;
    }
    Panel_Append(out);
}

// A title goes on the panel double width, as on paper, so that its columns
// line up with the lines around it.
void Panel_AppendTitle(const std::string& text) {
    if (!Reg().screen || text.empty() || gOut.kickOnScreen) return;
    const std::string& shown = gOut.behind ? gOut.behindText : Screen().Text(kPrintout);
    TextSpan span;
    std::size_t lineStart = 0;
    for (std::size_t at = shown.find("\r\n"); at != std::string::npos; at = shown.find("\r\n", at + 2)) {
        ++span.line;
        lineStart = at + 2;
    }
    span.column = static_cast<int>(shown.size() - lineStart);
    span.length = static_cast<int>(text.size());
    gOut.panelColumn += 2 * span.length;
    if (gOut.behind) {
        gOut.behindText += text;
        gOut.behindWide.push_back(span);
        return;
    }
    Screen().AppendText(kPrintout, text);
    Screen().AddWideSpan(kPrintout, span);
}

// The spooler printer could not be opened (`error` says why).
void Spooler_Lost(const std::string& error) {
    LogLine("Printer_Open: A default USB printer is not specified. Printing disabled.");
    LogLine("Printer_Open: " + error);
    // Off until the program restarts; what is asked for from then on is not
    // printed and says so (Printer_IsOff).
    gSettings.gPrinterType = PrinterType::Off;
    gPrint.gPrinterLost = true;
    Forms().MessageBox_Show("A default USB printer is not specified. Printing disabled.");
}

// Sends `job` (on the runner): the queue found and the job given to it, or
// the port opened, written and closed, every wait taking `stop`. `lost` is
// shared by the jobs of one Printout_Spooled: once a queue is not found the
// spooler's jobs after it are not tried.
Met Job_Send(const HeldJob& job, const std::stop_token& stop, bool& lost) {
    Met m;
    if (job.spooler && job.kind == HeldJob::Kind::Raw) {
        // Refused labels leave printing on: the printouts after them are tried.
        std::string queue;
        m.opened = Spooler_FindQueue(job.wanted, queue, m.error, stop);
        m.sent = m.opened && Spooler_Submit(queue, job.data, m.error, stop);
        return m;
    }
    if (job.spooler) {
        if (lost) {
            m.skipped = true;
            m.opened = false;
            return m;
        }
        std::string queue;
        m.opened = Spooler_FindQueue(job.wanted, queue, m.error, stop);
        if (!m.opened) {
            lost = true;
            return m;
        }
        m.sent = Spooler_Submit(queue, job.data, m.error, stop);
        return m;
    }
    DevicePort port;
    m.opened = port.Open(job.path, job.line, m.error, PortAccess::Write, stop);
    if (!m.opened) return m;
    m.written = job.data.empty() || port.Write(job.data, m.error);
    m.sent = port.Close(&m.closeError);
    return m;
}

// On the window's thread: what sending `job` met logged and shown as the
// open, the writes and the close on the spot would have; the status the
// printout ended on.
PrintStatus Job_Outcome(const HeldJob& job, const Met& m) {
    if (m.skipped) return PrintStatus::NotOpened;
    if (job.kind == HeldJob::Kind::DrawerPort) {
        if (m.opened && m.written && m.sent) return PrintStatus::Printed;
        const std::string& why = !m.opened || !m.written ? m.error : m.closeError;
        LogLine("Drawer_Open: Unable to use the cash drawer port COM" + std::to_string(job.drawerPort) + " (" + why +
                ")");
        return PrintStatus::NotOpened;
    }
    if (job.kind == HeldJob::Kind::Raw) {
        if (job.spooler) {
            if (m.opened && m.sent) return PrintStatus::Printed;
            LogLine("Label output: the print spooler did not take the labels (" + m.error + ")");
            return PrintStatus::NotClosed;
        }
        if (m.opened && m.written && m.sent) return PrintStatus::Printed;
        const std::string& why = !m.opened || !m.written ? m.error : m.closeError;
        LogLine("Printer_Open: HandlerPrinterOpen, Unable to open printer port (" + why + ")");
        return PrintStatus::NotOpened;
    }
    if (job.spooler) {
        if (!m.opened) {
            // A print server lost by a printout before this one said so once.
            if (gPrint.gPrinterLost)
                LogLine("Printer_Open: " + m.error);
            else
                Spooler_Lost(m.error);
            return PrintStatus::NotOpened;
        }
        if (!m.sent) {
            LogLine("Printer_Close: HandlerPrinterClose, Printer can not be closed (" + m.error + ")");
            return PrintStatus::NotClosed;
        }
        return PrintStatus::Printed;
    }
    if (!m.opened) {
        LogLine("Printer_Open: HandlerPrinterOpen, Unable to open printer port (" + m.error + ")");
        return PrintStatus::NotOpened;
    }
    if (!m.written) {
        if (job.kind == HeldJob::Kind::Kick) {
            LogLine("Drawer_Open: HandlerPrinterOpen, Unable to open printer port");
            return PrintStatus::NotOpened;
        }
        // The paper ends where the port stopped taking bytes.
        LogLine("Printer_Line: Unable to write to the printer port (" + m.error + ")");
        return PrintStatus::FailedMidway;
    }
    if (!m.sent) {
        LogLine("Printer_Close: HandlerPrinterClose, Printer can not be closed (" + m.closeError + ")");
        return PrintStatus::NotClosed;
    }
    return PrintStatus::Printed;
}

// Hands `job` to the register's runner, behind every printout made before
// it. Inside a Printout_Spooled its outcome waits for the batch's end;
// alone, it is logged and shown when it comes (the status set on a
// failure).
void Job_Post(HeldJob job) {
    auto held = std::make_shared<const HeldJob>(std::move(job));
    auto met = std::make_shared<Met>();
    const std::shared_ptr<Batch> batch = gOut.batch;
    std::shared_ptr<bool> lost = batch ? batch->lost : std::make_shared<bool>(false);
    if (batch) batch->jobs.emplace_back(held, met);
    PostOrRun(
        Reg().runner, [held, met, lost](std::stop_token stop) { *met = Job_Send(*held, stop, *lost); },
        [held, met, batch] {
            if (batch) return;
            const PrintStatus status = Job_Outcome(*held, *met);
            if (status != PrintStatus::Printed) gPrint.gPrintStatus = status;
        });
}

// Closes the output (file 20): the printout under way goes to the runner,
// which tells its failure (Job_Outcome); a file is closed here. False with
// `error` when the file reported a failure.
bool Output_Close(std::string& error) {
    bool ok = true;
    if (gOut.sink == Sink::Held) Job_Post(std::move(gOut.job));
    if (gOut.sink == Sink::File) ok = gOut.file.Close(&error);
    gOut.sink = Sink::None;
    gOut.job = HeldJob{};
    gOut.writeFailed = false;
    return ok;
}

void Output_Write(const std::string& bytes) {
    if (bytes.empty()) return;
    switch (gOut.sink) {
    case Sink::None: return;  // the open failed and said so
    case Sink::Capture:
        if (gCapture) gCapture->append(bytes);
        return;
    case Sink::Held: gOut.job.data.append(bytes); return;
    case Sink::File: {
        if (gOut.writeFailed) return;
        std::string error;
        if (!gOut.file.Write(bytes, error)) {
            gOut.writeFailed = true;
            gPrint.gPrintStatus = PrintStatus::FailedMidway;
            LogLine("Printer_Line: Unable to write to the printer port (" + error + ")");
        }
        return;
    }
    }
}

// The device and line settings of "COM1:9600,N,8,1,ASC,LF", "lpt1" ...
bool Port_Find(const std::string& deviceName, std::string& path, std::optional<LineSettings>& line,
               std::string& error) {
    const auto colon = deviceName.find(':');
    const std::string portName = deviceName.substr(0, colon);
    line.reset();
    if (colon != std::string::npos) {
        line = LineSettings_Parse(std::string_view(deviceName).substr(colon + 1));
        if (!line) {
            error = "bad line settings " + deviceName;
            return false;
        }
    }
    path = Device_Path(DeviceMap_Load(ProgramFolder()), portName);
    if (path.empty()) {
        error = "no device for " + portName;
        return false;
    }
    return true;
}

bool Port_Open(DevicePort& port, const std::string& deviceName, std::string& error) {
    std::string path;
    std::optional<LineSettings> line;
    return Port_Find(deviceName, path, line, error) && port.Open(path, line, error);
}

// Opens the output by the printer type (not the panel types): the printout
// is kept here and sent at its close. False after a logged failure.
bool Output_Open() {
    const PrinterType type = Type();
    if (gCapture) {
        gOut.sink = Sink::Capture;
        return true;
    }
    HeldJob job;
    job.kind = gPrint.gDrawerKick ? HeldJob::Kind::Kick : HeldJob::Kind::Printout;
    if (type == PrinterType::Spooler) {
        job.spooler = true;
        job.wanted = Device_SpoolerQueue(DeviceMap_Load(ProgramFolder()));
    } else {
        // A device that is not there fails now (no wait to that); what the
        // device then does is met on the runner.
        std::string error;
        struct stat st {};
        bool found = Port_Find(PrinterPort_Name(type), job.path, job.line, error);
        if (found && ::stat(job.path.c_str(), &st) != 0) {
            error = "cannot open " + job.path + ": " + std::strerror(errno);
            found = false;
        }
        if (found && S_ISREG(st.st_mode)) {
            found = gOut.file.Open(job.path, job.line, error);
            if (found) {
                gOut.sink = Sink::File;
                return true;
            }
        }
        if (!found) {
            LogLine("Printer_Open: HandlerPrinterOpen, Unable to open printer port (" + error + ")");
            return false;
        }
    }
    gOut.job = std::move(job);
    gOut.sink = Sink::Held;
    return true;
}

// The line-end rules of the panel (print-to-screen mode and type "20"):
// text for codes 0 and 2, then a line break when newLine is 1.
void Panel_Line(int newLine, int code, const std::string& text) {
    if (code == 2)
        Panel_AppendTitle(text);
    else if (code == 0)
        Panel_AppendText(text);
    if (newLine == 1) {
        Panel_Append("\r\n");
        gOut.panelColumn = 0;
    }
}

const std::string& Code(int code) {
    static const std::string none;
    return code >= 1 && code <= 7 ? gPrint.gPrinterCode[static_cast<std::size_t>(code)] : none;
}

}  // namespace

bool Printer_ToScreen() {
    // A register whose printer is its screen shows every printout, whatever
    // an earlier printout, its closing or a report left of the mode; a drawer
    // kick is no printout there.
    if (gPrint.gScreenIsPrinter) return !gPrint.gDrawerKick;
    return gPrint.gPrintToScreen;
}

void PrinterCodes_Load() {
    std::vector<std::string> problems;
    gPrint.gPrinterCode = PrinterCodes_Build(gSettings, &problems);
    for (const auto& p : problems) LogLine("PrinterCodes_Build: " + p);
}

std::string PrinterPort_Name(PrinterType t) {
    switch (t) {
    case PrinterType::Off:
    case PrinterType::Spooler:
    case PrinterType::Screen: return {};
    case PrinterType::Lpt1: return "lpt1";
    case PrinterType::Lpt2: return "lpt2";
    case PrinterType::Lpt3: return "lpt3";
    case PrinterType::Com1: return "COM1:9600,N,8,1,ASC,LF";
    case PrinterType::Com2: return "COM2:9600,N,8,1,ASC,LF";
    case PrinterType::Com3: return "COM3:9600,N,8,1,ASC,LF";
    case PrinterType::Com4: return "COM4:9600,N,8,1,ASC,LF";
    case PrinterType::Com5: return "COM5:9600,N,8,1,ASC,LF";
    case PrinterType::Com6: return "COM6:9600,N,8,1,ASC,LF";
    }
    return "lpt1";
}

bool Printer_IsOff(const std::string& who) {
    if (Type() != PrinterType::Off) return false;
    if (gPrint.gPrinterLost) {
        LogLine(who + ": printing is off since the spooler printer could not be opened, nothing printed");
        gPrint.gPrintStatus = PrintStatus::NotOpened;
    } else {
        gPrint.gPrintStatus = PrintStatus::Printed;
    }
    return true;
}

void Printer_Open() {
    if (Printer_IsOff("Printer_Open")) {
        gPrint.gPrintStatus = PrintStatus::Off;  // printing is switched off, by the setting or for the run
        return;
    }
    std::string error;
    if (!Output_Close(error)) LogLine("Printer_Open: the printout before could not be finished (" + error + ")");
    // A part that goes on below the one before it stays where that part is
    // (on the screen, or waiting behind the printout up), with no
    // initialise line between.
    const bool goesOn = gOut.screenGoesOn && Printer_ToScreen() && !gPrint.gDrawerKick;
    gOut.screenGoesOn = false;
    gOut.kickOnScreen = false;
    if (!goesOn) {
        gOut.behind = false;
        gOut.behindText.clear();
        gOut.behindWide.clear();
        if (Printer_ToScreen()) {
            // A printout still on the screen stays there; this one waits its
            // turn.
            gOut.kickOnScreen = gPrint.gDrawerKick;
            gOut.behind = Reg().screen && !gOut.kickOnScreen && Printout_Up();
            if (Reg().screen && !gOut.behind && !gOut.kickOnScreen) Screen().SetText(kPrintout, "");
            gOut.panelColumn = 0;
        } else if (Type() != PrinterType::Screen) {
            if (!Output_Open()) {
                gPrint.gPrintStatus = PrintStatus::NotOpened;
                return;
            }
        }
    }
    gPrint.gPrintStatus = PrintStatus::Printed;
    if (!goesOn && !gPrint.gPrintNoInit) Printer_Line(1, 1, "");
    gPrint.gPrintNoInit = false;
    gPrint.gLineWidth = gSettings.gWidePaper == 1 ? 54 : 40;
    if (gOut.writeFailed) gPrint.gPrintStatus = PrintStatus::NotOpened;
}

void Printer_Line(int newLine, int code, const std::string& text) {
    if (Printer_ToScreen()) {
        Panel_Line(newLine, code, text);
        return;
    }
    const PrinterType type = Type();
    if (type == PrinterType::Off) return;
    if (type == PrinterType::Screen) {
        Panel_Line(newLine, code, text);
        return;
    }
    std::string piece;
    if (type == PrinterType::Spooler) {
        // Codes 0, 2 and 3 carry the text; the others stand in its place.
        if (code == 0)
            piece = text;
        else if (code == 2 || code == 3)
            piece = Code(code) + text;
        else
            piece = Code(code);
        if (newLine == 1) piece += '\n';
    } else {
        if (code == 0)
            piece = text;
        else if (code == 2)
            piece = Code(2) + text;
        else
            piece = Code(code);
        if (newLine == 1) piece += "\r\n";
    }
    Output_Write(piece);
}

void Printer_Close(bool closeHandle) {
    (void)closeHandle;  // the spooler connection is released with every close
    gOut.screenGoesOn = false;
    std::string error;
    if (Type() == PrinterType::Off) {
        // After the spooler printer was lost, what was asked for did not
        // print and stays failed.
        const bool ok = Output_Close(error);
        if (!gPrint.gPrinterLost)
            gPrint.gPrintStatus = ok ? PrintStatus::Printed : PrintStatus::NotClosed;
        else if (gPrint.gPrintStatus == PrintStatus::Printed)
            gPrint.gPrintStatus = PrintStatus::NotOpened;
        gPrint.gPrintNoInit = false;
        return;
    }
    if (Printer_ToScreen()) {
        gPrint.gPrintToScreen = false;
        gPrint.gPrintNoInit = false;
        Output_Close(error);
        if (gOut.kickOnScreen) {
            gOut.kickOnScreen = false;
        } else if (gOut.behind) {
            gOut.behind = false;
            Printout_Wait(std::move(gOut.behindText), std::move(gOut.behindWide));
            gOut.behindText.clear();
            gOut.behindWide.clear();
        } else if (Reg().screen && Reg().services.Wired()) {
            Printout_Show();
        }
        return;
    }
    if (!gPrint.gPrintNoInit) {
        Printer_Line(0, 6, "");
        Printer_Line(0, 7, "");
    }
    gPrint.gPrintNoInit = false;
    const bool writeFailed = gOut.writeFailed;
    if (!Output_Close(error) || writeFailed) {
        if (error.empty()) error = "a write to the printer failed";
        LogLine("Printer_Close: HandlerPrinterClose, Printer can not be closed (" + error + ")");
        gPrint.gPrintStatus = PrintStatus::NotClosed;
    }
}

PrintStatus Drawer_Open() {
    const int drawerPort = gSettings.gDrawerPort;
    if (drawerPort >= 1 && drawerPort <= 4) {
        static const char* const kNames[] = {"com1:2400,N,8,1,CS,DS,CD", "com2:9600,N,8,1,CS,DS,CD",
                                             "com3:9600,N,8,1,CS,DS,CD", "com4:9600,N,8,1,CS,DS,CD"};
        // The kick leaves on the register's runner, behind the printouts
        // before it; a port that cannot be named fails here.
        HeldJob job;
        job.kind = HeldJob::Kind::DrawerPort;
        job.drawerPort = drawerPort;
        job.data = "\x07\r\n";
        std::string error;
        if (!Port_Find(kNames[drawerPort - 1], job.path, job.line, error)) {
            LogLine("Drawer_Open: Unable to use the cash drawer port COM" + std::to_string(drawerPort) + " (" + error +
                    ")");
            gPrint.gPrintStatus = PrintStatus::NotOpened;
            return PrintStatus::NotOpened;
        }
        const PrintStatus before = gPrint.gPrintStatus;
        gPrint.gPrintStatus = PrintStatus::Printed;
        Job_Post(std::move(job));
        // Sent at once (no runner): its outcome is known.
        const PrintStatus now = gPrint.gPrintStatus;
        if (now == PrintStatus::Printed) gPrint.gPrintStatus = before;
        return now;
    }
    if (Printer_IsOff("Drawer_Open")) return gPrint.gPrintStatus;
    struct Kick {
        Kick() { gPrint.gDrawerKick = true; }
        ~Kick() { gPrint.gDrawerKick = false; }
    } kick;
    gPrint.gPrintNoInit = true;
    Printer_Open();
    if (gPrint.gPrintStatus != PrintStatus::Printed) {
        gPrint.gPrintNoInit = false;
        return gPrint.gPrintStatus;
    }
    std::string key;
    const auto index = gReg.gCashierIndex;
    if (index >= 0 && static_cast<std::size_t>(index) < gData.CashierTable.size())
        key = gData.CashierTable[static_cast<std::size_t>(index)].CashierKey;
    Printer_Line(1, !key.empty() && key[0] == '2' ? 5 : 4, "");
    if (gOut.writeFailed) {
        LogLine("Drawer_Open: HandlerPrinterOpen, Unable to open printer port");
        gPrint.gPrintNoInit = false;
        std::string error;
        Output_Close(error);
        gPrint.gPrintStatus = PrintStatus::NotOpened;
        return PrintStatus::NotOpened;
    }
    gPrint.gPrintNoInit = true;
    Printer_Close(true);
    return gPrint.gPrintStatus;
}

void Printer_OpenPlain() {
    if (Printer_IsOff("Printer_Open")) {
        gPrint.gPrintStatus = PrintStatus::Off;  // printing is switched off, by the setting or for the run
        return;
    }
    std::string error;
    if (!Output_Close(error)) LogLine("Printer_Open: the printout before could not be finished (" + error + ")");
    if (Type() != PrinterType::Screen && !Output_Open()) {
        gPrint.gPrintStatus = PrintStatus::NotOpened;
        return;
    }
    gOut.behind = false;
    gOut.kickOnScreen = false;
    gPrint.gPrintNoInit = false;
    gPrint.gLineWidth = gSettings.gWidePaper == 1 ? 54 : 40;
    gPrint.gPrintStatus = PrintStatus::Printed;
}

void Printer_End() {
    gOut.screenGoesOn = Printer_ToScreen() && !gOut.kickOnScreen;
    std::string error;
    const bool writeFailed = gOut.writeFailed;
    if (!Output_Close(error) || writeFailed) {
        if (error.empty()) error = "a write to the printer failed";
        LogLine("Printer_Close: HandlerPrinterClose, Printer can not be closed (" + error + ")");
        gPrint.gPrintStatus = PrintStatus::NotClosed;
    }
    gPrint.gPrintNoInit = false;
}

void Printer_Abandon() {
    gOut.screenGoesOn = false;
    if (gOut.sink == Sink::File) gOut.file.Close(nullptr);
    gOut.sink = Sink::None;
    gOut.job = HeldJob{};
    gOut.writeFailed = false;
    gOut.behind = false;
    gOut.kickOnScreen = false;
    gOut.behindText.clear();
    gOut.behindWide.clear();
    gPrint.gPrintNoInit = false;
}

void Printout_Spooled(std::function<void()> print, std::function<void()> done, PrintoutKeys keys) {
    if (gOut.batch) {
        // Part of the printout under way: its outcome comes with that one's.
        if (print) print();
        if (done) gOut.batch->after.push_back(std::move(done));
        return;
    }
    auto batch = std::make_shared<Batch>();
    {
        gOut.batch = batch;
        struct Release {
            ~Release() { gOut.batch.reset(); }
        } release;
        if (print) print();
        // One left open is sent as it stands, as the next open would.
        if (gOut.sink == Sink::Held) {
            std::string unused;
            Output_Close(unused);
        }
    }
    const auto finish = [batch, done = std::move(done)] {
        if (done) done();
        for (const auto& after : batch->after) after();
    };
    if (batch->jobs.empty()) {
        finish();
        return;
    }
    // Every key held until the printouts are out; the Total key keeps its
    // keys locked after, for its pause.
    Keys_Hold();
    const PrintStatus printed = gPrint.gPrintStatus;
    // Behind the printouts' jobs on the runner: their outcome, in order.
    PostOrRun(
        Reg().runner, [](std::stop_token) {},
        [batch, printed, keys, finish] {
            PrintStatus status = printed;
            for (const auto& [job, met] : batch->jobs) {
                const PrintStatus s = Job_Outcome(*job, *met);
                if (s != PrintStatus::Printed) status = s;
            }
            gPrint.gPrintStatus = status;
            Keys_Release(keys == PrintoutKeys::Unlock ? KeysAfter::Unlocked : KeysAfter::Locked);
            finish();
        });
}

void PrinterCapture_Begin(std::string& out) { gCapture = &out; }
void PrinterCapture_End() {
    if (gOut.sink == Sink::Capture) gOut.sink = Sink::None;
    gCapture = nullptr;
}

PortPlace PrinterPort_Check(const std::string& deviceName, std::string& error) {
    std::string path;
    std::optional<LineSettings> line;
    if (!Port_Find(deviceName, path, line, error)) return PortPlace::Missing;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return PortPlace::Missing;
    }
    return S_ISREG(st.st_mode) ? PortPlace::File : PortPlace::Device;
}

bool PrinterPort_Open(DevicePort& port, const std::string& deviceName, std::string& error) {
    return Port_Open(port, deviceName, error);
}

void Printout_Raw(bool spooler, const std::string& deviceName, std::string data) {
    HeldJob job;
    job.kind = HeldJob::Kind::Raw;
    job.spooler = spooler;
    job.data = std::move(data);
    if (spooler) {
        job.wanted = Device_SpoolerQueue(DeviceMap_Load(ProgramFolder()));
    } else if (std::string error; !Port_Find(deviceName, job.path, job.line, error)) {
        // Checked at the open: only a ports.map changed since fails here.
        LogLine("Printer_Open: HandlerPrinterOpen, Unable to open printer port (" + error + ")");
        gPrint.gPrintStatus = PrintStatus::NotOpened;
        return;
    }
    Job_Post(std::move(job));
}

std::string* PrinterCapture_Target() { return gCapture; }

}  // namespace tarvo
