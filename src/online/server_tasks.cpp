/*
 * Runs the server test in one request. The test names the server on the message line and locks the
 * keys. It then sends the test query on the background runner. On completion it logs a failure,
 * releases the keys and shows the outcome, reading the decoded reply from the shared online state.
 */
#include "online/server_tasks.h"

#include "backoffice/backoffice_request.h"
#include "backoffice/online_state.h"
#include "backoffice/tag_text.h"
#include "common/fields.h"
#include "config/constants.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "sale/key_hold.h"
#include "sale/sale_start.h"
#include "screen/controls.h"
#include "screen/messages.h"

namespace tarvo {
namespace {

// Which server is asked, on the message line until the answer comes.
void ServerTest_Announce() {
    const ServerValues& s = gConstants.servers;
    // Any slot value other than 2 counts as server 1, so the host index is always 0 or 1.
    const int slot = s.gServerSlot == 2 ? 2 : 1;
    const std::string& host = s.gServerHosts[slot - 1];
    if (Screen().Text(kEntryBox) == "1")
        MessageLine_Show(host, 0);
    else
        MessageLine_Show("Testing server " + std::to_string(slot) + " at " +
                             (host.size() > 3 ? host.substr(host.size() - 3) : host),
                         0);
}

void ServerTest_Show(const BackOfficeResult& r) {
    // The reply is stored in the shared state before the outcome is checked, so even a failed
    // request leaves its reply there.
    gOnline.gReply = r.reply;
    if (!r) {
        MessageLine_Show("Test Resulted in an error", 10);
        return;
    }
    // The tag is set before ASP_Decode runs; the decoded answer is then read from gReplyValue.
    gOnline.gReplyTag = "test";
    ASP_Decode();
    if (gOnline.gReplyValue == "Test Successful")
        MessageLine_Show("Test Successful ", 10);
    else
        MessageLine_Show("Test Unsuccessful " + gOnline.gReplyValue, 10);
}

}  // namespace

void Online_Test_Start(BackgroundRunner& runner) {
    ServerTest_Announce();
    Keys_Hold();
    const std::string prefix = gConstants.servers.RequestPrefix();
    const std::string query = ServerTestQuery();
    RunInBackground<BackOfficeResult>(
        runner,
        [prefix, query](std::stop_token stop) { return BackOfficeRequestAt(prefix, query, kRequestTimeoutMs, stop); },
        [prefix, query](BackOfficeResult r) {
            if (!r) BackOfficeRequest_LogFailure(prefix, query, r);
            // The keys are released before the outcome is shown.
            Keys_Release();
            ServerTest_Show(r);
        });
}

}  // namespace tarvo
