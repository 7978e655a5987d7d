// The life of one upload as a value: where its outbox entry says it stands
// (what the register did, not only the names it gave) and what the server
// answered of it this session in, the next step out. No I/O: the delivery
// (upload_delivery.cpp) asks the questions, feeds the answers in and
// carries the step out, asking again after each step that answers more.
//
// The rule it keeps: a temporary the server shows gone is taken for renamed
// (its records flagged once its entry says Sent) only after a rename asked
// whose answer never came; after a refusal, or with no rename asked, no
// rename can have been made, and the file is put again from the register's
// own copy (the put replaces a temporary a refusal hid). So the costly
// questions (two answers that the temporary is gone, a proof file to show
// them) are asked only of a rename left unanswered.
#pragma once
#include "transfer/outbox.h"

namespace tarvo {

enum class UploadStage {
    Built,          // the file is built; nothing of it known on the server
    Stored,         // put and checked under its temporary name; no rename asked
    RenameAsked,    // a rename asked whose answer never came: it may be made
    RenameRefused,  // the server refused the last rename asked: none made
    Renamed,        // under its final name
};

// The stage an outbox entry records.
UploadStage Upload_Stage(const OutboxEntry& entry);

// What the server showed of the temporary this session.
enum class TemporarySeen {
    Unknown,  // nothing sure: refused, or one "not there" alone
    Whole,    // there with the size put
    Short,    // there with another size
    Gone,     // not there, by two answers shown to hold in its folder
};

struct UploadAnswers {
    TemporarySeen temporary = TemporarySeen::Unknown;
    // The entry's final name shows a file of the size put.
    bool finalShown = false;
    // The outbox found the entry's final name another's (its rename met a
    // file there): nothing of this upload went onto it.
    bool finalTaken = false;
    // This session's rename was refused, the temporary not shown gone.
    bool renameRefused = false;
};

enum class UploadStep {
    PutAgain,   // put the register's own file again under the temporary name
    Rename,     // rename the temporary onto a free final name (its RNFR may tell it gone)
    Delivered,  // on the server under its final name: the entry says Sent
    Wait,       // nothing sure: the entry stays as it is, for the next session
};

UploadStep Upload_Decide(UploadStage stage, const UploadAnswers& answers);

// Whether the answers the stage needs go past the temporary's size: only a
// rename left unanswered asks after the final name and whether the
// temporary is gone.
inline bool Upload_SettleAsksMore(UploadStage stage) { return stage == UploadStage::RenameAsked; }

// The names of a stage and a step, for the log and the tests.
const char* UploadStageName(UploadStage stage);
const char* UploadStepName(UploadStep step);

}  // namespace tarvo
