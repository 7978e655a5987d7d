// The decision an upload's recorded stage and the server's answers lead
// to, one named row a case: nothing flagged sent that may not be on the
// server, nothing put twice under a final name.
#include "transfer/upload_life.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvo {
namespace {

using S = UploadStage;
using T = TemporarySeen;
using P = UploadStep;

struct Row {
    const char* name;
    UploadStage stage;
    TemporarySeen temporary;
    bool finalShown, finalTaken, renameRefused;
    UploadStep step;
};

const Row kRows[] = {
    // Nothing of it known on the server.
    {"BuiltIsPutWhateverIsSeen", S::Built, T::Gone, true, false, false, P::PutAgain},
    {"RenamedIsDelivered", S::Renamed, T::Unknown, false, false, false, P::Delivered},
    // Put, no rename asked: none can have been made.
    {"StoredWholeIsRenamed", S::Stored, T::Whole, false, false, false, P::Rename},
    {"StoredGoneIsPutAgain", S::Stored, T::Gone, false, false, false, P::PutAgain},
    {"StoredUnknownIsPutAgain", S::Stored, T::Unknown, false, false, false, P::PutAgain},
    {"StoredShortIsPutAgain", S::Stored, T::Short, false, false, false, P::PutAgain},
    // Another's file under the name it would have had says nothing of it.
    {"StoredFinalShownIsStillPutAgain", S::Stored, T::Unknown, true, false, false, P::PutAgain},
    // The server refused the rename (RNFR, or RNTO after a 350): a
    // temporary removed since was never renamed.
    {"RefusedGoneIsPutAgain", S::RenameRefused, T::Gone, false, false, false, P::PutAgain},
    {"RefusedUnknownIsPutAgain", S::RenameRefused, T::Unknown, false, false, false, P::PutAgain},
    {"RefusedWholeIsRenamedAgain", S::RenameRefused, T::Whole, false, false, false, P::Rename},
    {"RefusedFinalShownIsStillPutAgain", S::RenameRefused, T::Gone, true, false, false, P::PutAgain},
    // A rename asked whose answer never came (a stop, a lost reply).
    {"AskedWholeIsRenamed", S::RenameAsked, T::Whole, false, false, false, P::Rename},
    {"AskedShortIsPutAgain", S::RenameAsked, T::Short, false, false, false, P::PutAgain},
    {"AskedGoneIsDelivered", S::RenameAsked, T::Gone, false, false, false, P::Delivered},
    {"AskedGoneOntoANameFoundTakenIsPutAgain", S::RenameAsked, T::Gone, false, true, false, P::PutAgain},
    {"AskedFinalShownIsDelivered", S::RenameAsked, T::Unknown, true, false, false, P::Delivered},
    {"AskedFinalShownOntoANameFoundTakenIsRenamedForItsRnfr", S::RenameAsked, T::Unknown, true, true, false, P::Rename},
    {"AskedUnknownIsRenamedForItsRnfr", S::RenameAsked, T::Unknown, false, false, false, P::Rename},
    {"AskedUnknownAndItsRenameRefusedWaits", S::RenameAsked, T::Unknown, false, false, true, P::Wait},
};

class UploadDecision : public testing::TestWithParam<Row> {};

TEST_P(UploadDecision, TakesTheStepOfItsRow) {
    const Row& r = GetParam();
    UploadAnswers a;
    a.temporary = r.temporary;
    a.finalShown = r.finalShown;
    a.finalTaken = r.finalTaken;
    a.renameRefused = r.renameRefused;
    EXPECT_STREQ(UploadStepName(Upload_Decide(r.stage, a)), UploadStepName(r.step)) << UploadStageName(r.stage);
}

INSTANTIATE_TEST_SUITE_P(EveryRow, UploadDecision, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& p) { return std::string(p.param.name); });

// The stage is read from the outbox entry, an older register's Put line
// (no rename field) as a rename asked: the reading that flags nothing twice.
TEST(UploadStageOfEntry, ComesFromTheStateAndTheRenameRecorded) {
    struct {
        OutboxState state;
        OutboxRename rename;
        UploadStage stage;
    } rows[] = {
        {OutboxState::Built, OutboxRename::Unanswered, S::Built},
        {OutboxState::Put, OutboxRename::NotAsked, S::Stored},
        {OutboxState::Put, OutboxRename::Unanswered, S::RenameAsked},
        {OutboxState::Put, OutboxRename::Refused, S::RenameRefused},
        {OutboxState::Sent, OutboxRename::Refused, S::Renamed},
    };
    for (const auto& row : rows) {
        OutboxEntry e;
        e.state = row.state;
        e.rename = row.rename;
        EXPECT_STREQ(UploadStageName(Upload_Stage(e)), UploadStageName(row.stage));
    }
}

}  // namespace
}  // namespace tarvo
