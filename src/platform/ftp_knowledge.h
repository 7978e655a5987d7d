// What one FTP control connection has shown of the server, and what it says
// of a name: the files it stored (or renamed into place, or owns), the
// folders it made, the files SIZE gave a size for, the questions the server
// does not know, and for each question how far it is trusted for one kind
// of name (file or folder) in one folder.
//
// The rule it keeps: a "there" (2xx, 213, a line naming it) is taken from
// any question; a "not there" only from a question that has said "there" on
// this connection of a name of the same kind in the same folder known to be
// there (for RMD, a folder it removed there: a removal is its "there"). A
// question that says "not there" of a name known there, or of one
// another question shows there, is refused for that kind and folder. A
// question's trust, once shown, stays for the connection.
//
// FtpClient feeds it each reply; it sends nothing itself, so a sequence of
// replies shows what it concludes.
#pragma once
#include <string>
#include <vector>

namespace tarvo {

class FtpKnowledge {
public:
    // The questions of one name: MLST, SIZE, NLST name, CWD there and back,
    // LIST name (its long line, for a server that knows none of the first
    // three for files); a rename's RNFR, asked only as part of a rename; and
    // RMD of a folder the register made, whose 550 says "not there" only
    // where an RMD has removed a folder beside it on this connection.
    enum class Question { Facts, Size, NameListing, Step, RenameFrom, LongListing, Removal };
    // What one question said of a name: there, not there, or nothing sure.
    enum class Answer { There, NotThere, Unsure };
    enum class Trust { Unknown, Trusted, Refused };

    // A new login: nothing is shown yet (the folders expected stay).
    void Forget();

    // What the connection did and was told.
    void Stored(const std::string& path);  // put, or known there (Own)
    void Deleted(const std::string& path);
    void Made(const std::string& folder);
    // RMD removed it: RMD is shown for folders in its parent (a refusal of
    // the command, or of the account, removes nothing).
    void FolderRemoved(const std::string& folder);
    // SIZE gave the file's size: of a file known there, SIZE is shown for
    // files in its folder.
    void Sized(const std::string& path);
    // The long listing of a file's name (LIST name) gave its line: of a
    // file known there, LIST is shown for files in its folder.
    void LongListed(const std::string& path);
    // A file the caller knows is there: with its size had from SIZE (or its
    // line from LIST), that question is shown for files in its folder.
    void Own(const std::string& path);
    // A folder the caller expects there: a question that says "there" of it
    // is shown for folders beside it; its "not there" says nothing.
    void Expect(const std::string& folder);
    // The server does not know the question (or NLST of a name lists other
    // names): it is not asked again on the connection.
    void NotKnown(Question question);
    // A rename's RNFR answered `code`; a 350 for a file known there shows
    // RNFR for files in its folder.
    void RenameFromAnswered(const std::string& from, int code);
    void Renamed(const std::string& from, const std::string& to);

    bool Known(Question question) const;
    Trust TrustIn(Question question, bool folders, const std::string& folder) const;
    // Whether `path` is known there (a file stored; a folder made, or one a
    // stored file is in).
    bool KnownThere(const std::string& path, bool folders) const;
    // A name of the kind known there in `folder`, other than `besides`; ""
    // when there is none.
    std::string KnownIn(const std::string& folder, bool folders, const std::string& besides) const;

    // One look at whether a name is there, question by question, in the
    // order `Order` gives; each answer is told to Heard, which says what to
    // do next.
    class Look {
    public:
        Look(FtpKnowledge& knowledge, std::string path, bool folders);
        // The questions to ask, those shown for the kind in the folder
        // first; those not known or refused there left out. `stepAsked`:
        // whether a step into a folder can be asked at all.
        std::vector<Question> Order(bool stepAsked) const;
        enum class Next {
            There,        // it is there
            NotThere,     // it is not there
            AskProof,     // ask the question of ProofName() and tell ProofHeard
            NextQuestion  // nothing sure: the next question
        };
        Next Heard(Question question, Answer said);
        // The name to ask to show the question (see AskProof).
        const std::string& ProofName() const { return proof_; }
        Next ProofHeard(Answer said);
        // The folder's listing named it (true) or not: the questions that
        // said "not there" before are refused when it did.
        void Listed(bool listed);

    private:
        FtpKnowledge& k_;
        std::string path_, folder_;
        bool folders_;
        std::vector<Question> saidNotThere_;
        Question asking_ = Question::Facts;
        std::string proof_;
        bool proofExpectedOnly_ = false;
    };

    // Whether a name the register made or left on the server (a temporary,
    // a proof file, a lock) is gone, from the answers of the questions
    // asked of it: gone only when two questions, each shown to answer for
    // the kind in its folder, say "not there"; a "there" of any question
    // says it is there; a refusal, or a "not there" of a question not shown
    // there, is no answer. A question refused once answers as "not there"
    // does, so one answer alone is never a proof. With `sameAgain`, the
    // second may be the same question asked once more (where no other is
    // shown): for a name about to be taken, not for one to be forgotten.
    class Absence {
    public:
        explicit Absence(bool sameAgain = false) : sameAgain_(sameAgain) {}
        enum class Verdict { There, Gone, Unsure };
        // The answer `said` of `question`, whose trust for the kind in the
        // folder was `trust` when it answered.
        void Heard(Question question, Trust trust, Answer said);
        Verdict Now() const { return verdict_; }
        // How many answers of shown questions have said "not there".
        int NotThereCount() const { return notThere_; }
        // Whether a "not there" of `question` is counted already: asking it
        // again tells nothing more (but where the same may be asked again).
        bool Counted(Question question) const;

    private:
        bool sameAgain_;
        Verdict verdict_ = Verdict::Unsure;
        int notThere_ = 0;
        std::vector<Question> counted_;
    };

    // The answer of a question about a name known there (KnownIn), or only
    // expected there (`expectedOnly`), asked to show the question for the
    // kind in `folder`: a "there" shows it; a "not there" of a name known
    // there refuses it.
    void ProofAnswered(Question question, bool folders, const std::string& folder, Answer said,
                       bool expectedOnly = false);

private:
    void SetTrust(Question question, bool folders, const std::string& folder, Trust trust);
    std::string ExpectedIn(const std::string& folder, const std::string& besides) const;

    struct Shown {
        Question question;
        bool folders;
        std::string folder;
        Trust trust;
    };
    bool factsKnown_ = true, sizeKnown_ = true, nameListingKnown_ = true, longListingKnown_ = true;
    std::vector<Shown> shown_;
    std::vector<std::string> stored_, made_, sized_, longListed_, expected_;
};

// The folder of a remote path ("" for the login folder).
std::string Ftp_ParentOf(const std::string& path);

}  // namespace tarvo
