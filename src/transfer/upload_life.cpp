#include "transfer/upload_life.h"

namespace tarvo {

UploadStage Upload_Stage(const OutboxEntry& entry) {
    switch (entry.state) {
    case OutboxState::Built: return UploadStage::Built;
    case OutboxState::Sent: return UploadStage::Renamed;
    case OutboxState::Put: break;
    }
    switch (entry.rename) {
    case OutboxRename::NotAsked: return UploadStage::Stored;
    case OutboxRename::Refused: return UploadStage::RenameRefused;
    case OutboxRename::Unanswered: break;
    }
    return UploadStage::RenameAsked;
}

UploadStep Upload_Decide(UploadStage stage, const UploadAnswers& a) {
    switch (stage) {
    case UploadStage::Built: return UploadStep::PutAgain;
    case UploadStage::Renamed: return UploadStep::Delivered;
    case UploadStage::Stored:
    case UploadStage::RenameRefused:
        // No rename can have been made: whatever else the server says, the
        // file is the temporary's, there whole or put again.
        return a.temporary == TemporarySeen::Whole ? UploadStep::Rename : UploadStep::PutAgain;
    case UploadStage::RenameAsked: break;
    }
    switch (a.temporary) {
    case TemporarySeen::Whole: return UploadStep::Rename;  // the rename was not made
    case TemporarySeen::Short: return UploadStep::PutAgain;
    case TemporarySeen::Gone:
        // Renamed onto the final name, unless that name was found another's
        // (no rename went onto it): then gone with nothing made.
        return a.finalTaken ? UploadStep::PutAgain : UploadStep::Delivered;
    case TemporarySeen::Unknown: break;
    }
    if (a.finalShown && !a.finalTaken) return UploadStep::Delivered;
    // The rename's own RNFR may be the answer still missing; refused, it
    // told nothing, and the upload waits.
    return a.renameRefused ? UploadStep::Wait : UploadStep::Rename;
}

const char* UploadStageName(UploadStage stage) {
    switch (stage) {
    case UploadStage::Built: return "built";
    case UploadStage::Stored: return "stored";
    case UploadStage::RenameAsked: return "rename asked";
    case UploadStage::RenameRefused: return "rename refused";
    case UploadStage::Renamed: return "renamed";
    }
    return "?";
}

const char* UploadStepName(UploadStep step) {
    switch (step) {
    case UploadStep::PutAgain: return "put again";
    case UploadStep::Rename: return "rename";
    case UploadStep::Delivered: return "delivered";
    case UploadStep::Wait: return "wait";
    }
    return "?";
}

}  // namespace tarvo
