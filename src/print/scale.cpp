#include "print/scale.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "common/numbers.h"
#include "config/constants.h"
#include "config/settings.h"
#include "data/log.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "platform/io_watch.h"
#include "platform/serial_port.h"
#include "print/devices.h"
#include "sale/sale.h"
#include "sale/sale_state.h"
#include "screen/messages.h"

namespace tarvo {

namespace {

// The weight request: "W" and a carriage return.
constexpr char kRequest[] = "W\r";
// A reply is judged once this many characters have come.
constexpr std::size_t kReplyLength = 9;
// At most this much is taken by one read.
constexpr std::size_t kReadMax = 1024;
// Two bytes on a line without handshaking never wait long; a scale that
// takes none holds the window's thread no longer than this.
constexpr int kWriteStallMs = 500;
constexpr int kTimeoutMs = 10000;
constexpr int kRequestSeconds = 10;
constexpr int kMessageSeconds = 5;

constexpr Message kMsgCannotOpen = Message::UnableToOpenScaleCommunicationPort;
constexpr Message kMsgIgnored = Message::ScaleInputIgnoredTimeout;
constexpr Message kMsgZero = Message::ScaleIsAtZeroTryAgain;
constexpr Message kMsgRequesting = Message::RequestingWeightFromScale;
constexpr Message kMsgWeight = Message::Weight;
constexpr Message kMsgNoResponse = Message::ErrorNoResponseFromScale;

// The scale port (ScaleComm) and what it has received for the request.
struct ScaleComm {
    DevicePort port;
    std::string reply;
    RegisterMode requestMode{};  // the sale's mode when the weight was asked for
    IoWatch* watch = nullptr;    // the watch the port is registered with
    // The sale that asked for the weight, held weakly so that the request
    // ends with the sale, and what it is told the scale read.
    std::weak_ptr<Sale> sale;
    bool asked = false;  // a sale asked (it may have ended since)
    std::function<bool(double)> weighed;
};

ScaleComm& Comm() {
    static ScaleComm comm;
    return comm;
}

void Log(const std::string& text) { ProgramLog().Write(1, text); }

// A message on the message line and in the timed message panel.
void SayWithPanel(Message message) {
    MessageLine_Show(Msg(message), kMessageSeconds);
    gReg.gTimedMessage = Msg(message);
    MessageWithTimerToEnd_Show();
}

std::string ProgramFolder() {
    if (!gConstants.paths.programFolder.empty()) return gConstants.paths.programFolder;
    return Reg().programFolder;
}

// A request is answered only while it is still the sale's: no line added
// since it was made, no new sale, the register in the same mode.
bool RequestPending(const SaleState& s) {
    return s.scaleProductRecNo != 0 && s.scaleRequestCount != -1 && s.scaleRequestCount >= s.itemCount &&
           s.mode == Comm().requestMode;
}

void Timer_Stop() {
    if (Reg().timers) Reg().timers->Stop(TimerId::Scale);
}

// The weight in characters 2 to 7 of the reply: blanks, tabs and line feeds
// left out, then the number at the start ("." as the point); none reads 0.
double Reply_Weight(const std::string& reply) {
    std::string field;
    for (char c : reply.substr(1, 6))
        if (c != ' ' && c != '\t' && c != '\n') field += c;
    return Num_Val(field);
}

// The port could not be used: the cashier is told and the log says why;
// false, so that the sale that asked drops its request.
bool Open_Failed(const std::string& why) {
    Log("Scale_Open: " + Msg(kMsgCannotOpen) + " COM" + std::to_string(gSettings.gScalePort) + " (" + why + ")");
    Scale_Close();
    Timer_Stop();
    SayWithPanel(kMsgCannotOpen);
    return false;
}

// Tells who asked what the scale read; false when no line came of it.
bool Weighed(ScaleComm& c, double weight) {
    const std::function<bool(double)> weighed = std::move(c.weighed);
    c.weighed = nullptr;
    if (!weighed) {
        Log("ScaleComm_OnComm: a weight of " + Num_TextDisplay(weight) + " came with nobody waiting for it");
        return false;
    }
    return weighed(weight);
}

}  // namespace

bool Scale_PortOpen() { return Comm().port.IsOpen(); }

void Scale_Close() {
    ScaleComm& c = Comm();
    c.sale.reset();
    c.asked = false;
    // A watch that belonged to a register since closed is gone with it.
    if (c.watch && c.watch == Reg().ioWatch && c.port.IsOpen()) c.watch->Unwatch(c.port.Fd());
    c.watch = nullptr;
    c.reply.clear();
    if (!c.port.IsOpen()) return;
    std::string error;
    if (!c.port.Close(&error)) Log("Scale_Close: " + error);
}

bool Scale_Open(Sale& sale, std::function<bool(double)> weighed) {
    ScaleComm& c = Comm();
    // The scale weighs for one sale at a time: another sale's request still
    // waiting keeps it, and this one is refused (the asking sale tells its
    // cashier). The same sale asking again replaces its own request.
    if (const std::shared_ptr<Sale> waiting = c.sale.lock();
        waiting && waiting.get() != &sale && c.port.IsOpen() && RequestPending(waiting->State())) {
        Log("Scale_Open: the scale is weighing for another sale; this request is refused");
        return false;
    }
    Scale_Close();
    c.sale = sale.weak_from_this();
    if (c.sale.expired()) {
        // Only a sale held by a shared pointer can be waited for safely.
        Log("Scale_Open: the sale asking is not held by the register; no weight is asked");
        return false;
    }
    c.asked = true;
    c.requestMode = sale.State().mode;
    c.weighed = std::move(weighed);

    const std::string portName = "COM" + std::to_string(gSettings.gScalePort);
    const std::string path = Device_Path(DeviceMap_Load(ProgramFolder()), portName);
    if (path.empty()) return Open_Failed("no device for " + portName);
    IoWatch* watch = Reg().ioWatch;
    if (!watch) return Open_Failed("nothing watches the port for the reply");
    LineSettings line;
    line.baud = 9600;
    line.parity = 'E';
    line.dataBits = 7;
    line.stopBits = 1;
    std::string error;
    if (!c.port.Open(path, line, error, PortAccess::ReadWrite)) return Open_Failed(error);
    if (!c.port.SetRts(false, error)) Log("Scale_Open: " + error);
    c.port.SetMarginMs(kWriteStallMs);
    if (!c.port.Write(kRequest, error)) return Open_Failed(error);
    c.watch = watch;
    watch->Watch(c.port.Fd(), ScaleComm_OnComm);
    MessageLine_Show(Msg(kMsgRequesting), kRequestSeconds);
    if (Reg().timers) Reg().timers->Start(TimerId::Scale, kTimeoutMs);
    return true;
}

void ScaleComm_OnComm() {
    ScaleComm& c = Comm();
    if (!c.port.IsOpen()) return;
    std::string error;
    const PortRead got = c.port.Read(c.reply, kReadMax, error);
    const bool portGone = got == PortRead::HungUp || got == PortRead::Failed;
    if (portGone) Log("ScaleComm_OnComm: " + (got == PortRead::HungUp ? "the scale port was hung up" : error));
    // The reply comes in pieces; it is judged when complete.
    if (c.reply.size() < kReplyLength && !portGone) return;

    const std::string reply = c.reply;
    // The reply is the asking sale's; a port opened with none asking answers
    // nobody. A sale that has ended since it asked is gone with its request:
    // the reply is ignored as one that comes after a new sale began.
    const bool asked = c.asked;
    const std::shared_ptr<Sale> asking = c.sale.lock();
    const bool pending = asking && RequestPending(asking->State());
    Timer_Stop();
    Scale_Close();
    if (!asked) return;
    if (!pending) {
        // A scale that went away with no request left says nothing more.
        if (portGone && reply.empty()) return;
        if (asking) asking->EndScaleRequest();
        SayWithPanel(kMsgIgnored);
        return;
    }
    Sale& sale = *asking;
    if (reply.size() < kReplyLength) {
        sale.EndScaleRequest();
        SayWithPanel(kMsgNoResponse);
        return;
    }
    const double weight = Reply_Weight(reply);
    if (!(weight > 0)) {
        // The sale refuses the weight and says "Scale Is at Zero".
        Weighed(c, weight);
        sale.EndScaleRequest();
        gReg.gTimedMessage = Msg(kMsgZero);
        MessageWithTimerToEnd_Show();
        return;
    }
    MessageLine_Show(Msg(kMsgWeight) + " " + Num_TextDisplay(weight), kMessageSeconds);
    if (!Weighed(c, weight)) sale.EndScaleRequest();  // the line was refused: the next entry counts as usual
}

}  // namespace tarvo
