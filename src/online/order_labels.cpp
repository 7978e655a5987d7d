/*
 * Fetches the lines of a purchase order from the back office one request per line number, starting
 * at 1, and prints labels from the collected replies. The order number comes from the entry box,
 * and the keys are held while fetching. Each reply either stores the reply and asks for the next
 * line, or ends through Print. Print ends the chain, releases the keys, clears the entry box, and
 * passes the replies to Labels_ByOrder_Print along with whether the communication worked.
 */
#include "online/order_labels.h"

#include <memory>
#include <string>
#include <vector>

#include "backoffice/backoffice_request.h"
#include "backoffice/tag_text.h"
#include "common/fields.h"
#include "config/settings.h"
#include "data/log.h"
#include "kernel/register_context.h"
#include "online/fetched_numbers.h"
#include "online/online_page.h"
#include "print/labels.h"
#include "sale/key_hold.h"
#include "sale/sale_start.h"
#include "screen/controls.h"
#include "screen/entry_box.h"
#include "screen/messages.h"

namespace tarvo {
namespace {

// The highest line number asked for, so a server that never signals the end cannot keep the fetch
// going without limit.
constexpr int kMaxOrderLines = 999;

struct LabelFetch {
    Sale& sale;  // the sale whose Online page asked
    std::shared_ptr<RequestChain> chain;
    std::string order;
    // Raw reply texts in line order; its size gives the next line number to ask.
    std::vector<std::string> replies;
};
using LabelPtr = std::shared_ptr<LabelFetch>;

// communicated is false after a failed request; the replies gathered up to then are still printed.
void Print(const LabelPtr& f, bool communicated) {
    f->chain->End();
    Keys_Release();
    EntryBox_Reset();
    Labels_ByOrder_Print(f->sale, f->replies, communicated, [order = f->order](int printed) {
        ProgramLog().Write(1, "Online: " + std::to_string(printed) + (printed == 1 ? " label" : " labels") +
                                  " of purchase order " + order);
    });
}

void AskLine(const LabelPtr& f) {
    const int k = static_cast<int>(f->replies.size()) + 1;
    const std::string line = std::to_string(k);
    MessageLine_Show(Msg(Message::ReceivingItem) + line, 0);
    f->chain->Ask(StandardQuery(TaskCode::LabelsByPurchaseOrder, "<purchase order number>" + f->order +
                                                                     "</purchase order number><line number>" + line +
                                                                     "</line number>"),
                  [f, k](const BackOfficeResult& r) {
                      if (!r) {
                          MessageLine_Show(Msg(Message::UnsuccessfulCommunicationError), 0);
                          return Print(f, false);
                      }
                      // A reply without a purchase number tag marks the end of the order.
                      if (Extract(r.reply, "purchase number").empty()) return Print(f, true);
                      // A reply identical to the previous one ends the fetch, so a server
                      // repeating its last line cannot run it up to the cap.
                      if (!f->replies.empty() && r.reply == f->replies.back()) {
                          ProgramLog().Write(1, "Online: the labels reply for line " + std::to_string(k) +
                                                    " of order " + f->order + " repeats the one before");
                          return Print(f, true);
                      }
                      f->replies.push_back(r.reply);
                      if (k >= kMaxOrderLines) {
                          ProgramLog().Write(1, "Online: order " + f->order + " stops at line " + std::to_string(k) +
                                                    ", no more lines asked");
                          return Print(f, true);
                      }
                      AskLine(f);
                  });
}

}  // namespace

void Online_Label_By_Order(OnlineChains& chains, Sale& sale) {
    const std::string order = Trim(Screen().Text(kEntryBox));
    // A number that is not whole is refused with the entry box cleared, and no request is made.
    if (!FetchedWholeNumber(order)) {
        ProgramLog().Write(1, "Online: the purchase order number \"" + order + "\" is not a whole number");
        MessageLine_Show(Msg(Message::InvalidEntry), 5);
        EntryBox_Reset();
        return;
    }
    auto chain = chains.Start();
    if (!chain) {
        Online_NotBuilt("labels by purchase order without a background runner");
        return;
    }
    auto f = std::make_shared<LabelFetch>(LabelFetch{sale, chain, order, {}});
    // Cancelling releases the keys and clears the entry box but prints nothing.
    chain->onCancel = [f] {
        Keys_Release();
        EntryBox_Reset();
        MessageLine_Show(Msg(Message::OperationCanceledTitle), 5);
    };
    MessageLine_Show(Msg(Message::RequestInProgress), 0);
    // The keys are held before the first request; Print or the cancel handler releases them.
    Keys_Hold();
    AskLine(f);
}

}  // namespace tarvo
