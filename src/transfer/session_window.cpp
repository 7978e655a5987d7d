/*
 * Gives each row its caption, tells the send rows from the receive rows, and picks the send row
 * for an upload's extension. SessionWindow keeps one picture per row for a session. Open clears
 * every row and points the Internet row's arrow. Report sets exactly one flag on a row, and for
 * send rows it merges finished outcomes through sent_. Close ends the session. The view is told of
 * changes only while the window is shown and a view is set.
 */
#include "transfer/session_window.h"

namespace tarvo {

const char* SessionRow_Caption(SessionRow row) {
    switch (row) {
    case SessionRow::Internet: return "Looking for Internet Connection";
    case SessionRow::Server: return "Connecting to Server";
    case SessionRow::Sales: return "Sales";
    case SessionRow::Activity: return "Activity";
    case SessionRow::Log: return "Log";
    case SessionRow::Data: return "Data";
    case SessionRow::InventoryCount: return "Inventory Count";
    case SessionRow::NewEntries: return "New Entries";
    case SessionRow::ProductComplete: return "Product - Complete";
    case SessionRow::ProductUpdate: return "Product - Update";
    case SessionRow::ClientComplete: return "Client - Complete";
    case SessionRow::ClientUpdate: return "Client - Update";
    case SessionRow::Salesman: return "Salesman";
    case SessionRow::Manager: return "Manager";
    case SessionRow::Cashier: return "Cashier";
    case SessionRow::Vendor: return "Vendor";
    case SessionRow::Settings: return "Settings";
    }
    return "";
}

// This relies on the enum order, where Sales through NewEntries are contiguous: Log (4) gives true
// and ProductComplete (8) gives false.
bool SessionRow_IsSend(SessionRow row) { return row >= SessionRow::Sales && row <= SessionRow::NewEntries; }

SessionRow SessionRow_OfUpload(const std::string& extension) {
    if (extension == "TRA" || extension == "ORD") return SessionRow::Sales;
    if (extension == "ACC") return SessionRow::Activity;
    if (extension == "LOG" || extension == "CMD" || extension == "STT") return SessionRow::Log;
    if (extension == "PHY" || extension == "ADJ" || extension == "PUR") return SessionRow::InventoryCount;
    if (extension == "NWC" || extension == "NWP") return SessionRow::NewEntries;
    // Any extension not listed, including an empty one, falls to the data row.
    return SessionRow::Data;
}

void SessionWindow::Open(bool hidden) {
    open_ = true;
    rows_.fill(RowPictures{});
    // sent_ is cleared as well, so a failure from the previous session does not stick to this
    // session's shared rows.
    sent_.fill(RowPictures{});
    rows_[static_cast<std::size_t>(SessionRow::Internet)].arrow = true;
    shown_ = !hidden;
    if (shown_ && view_) view_->Session_Show(*this);
}

void SessionWindow::Report(SessionRow row, StepReport what) {
    const auto i = static_cast<std::size_t>(row);
    // A value cast into the enum beyond the last row is ignored rather than indexing past the
    // arrays.
    if (i >= rows_.size()) return;
    RowPictures shown;
    switch (what) {
    case StepReport::Started: shown.arrow = true; break;
    case StepReport::Passed: shown.check = true; break;
    case StepReport::Failed: shown.cross = true; break;
    case StepReport::NothingToSend: shown.nothing = true; break;
    }
    if (what != StepReport::Started && SessionRow_IsSend(row)) {
        // A row several kinds share: a failure stays, a file sent outweighs
        // another kind's nothing to send.
        const RowPictures& before = sent_[i];
        // Example: on the inventory count row, ADJ passes (check) and then PUR has nothing to
        // send, so the check stays. If PHY had failed first, every later outcome keeps the cross.
        // Started skips this merge, so the arrow shows without touching sent_.
        if (before.cross || (before.check && shown.nothing)) shown = before;
        sent_[i] = shown;
    }
    rows_[i] = shown;
    Changed();
}

void SessionWindow::Close() {
    // A second Close, or a Close with no Open, does nothing.
    if (!open_) return;
    open_ = false;
    if (shown_ && view_) view_->Session_Hide();
    shown_ = false;
}

void SessionWindow::Changed() {
    if (shown_ && view_) view_->Session_Update(*this);
}

}  // namespace tarvo
