/*
 * Records what one FTP connection has shown of the server: lists of paths stored, made, sized,
 * long-listed and expected, plus a table `shown_` that holds one Trust for each question, name
 * kind and folder. Event methods add to the lists and trust a question once a name known there
 * confirms it. Look walks one name's questions. Order ranks them. Heard and ProofHeard judge each
 * answer, refusing questions that contradict a known fact and asking a proof name when an
 * untrusted "not there" cannot be judged. Absence needs two trusted "not there" answers before it
 * calls a name gone.
 */
#include "platform/ftp_knowledge.h"

#include <algorithm>
#include <utility>

namespace tarvo {

namespace {

bool Has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

void Drop(std::vector<std::string>& names, const std::string& name) {
    names.erase(std::remove(names.begin(), names.end(), name), names.end());
}

}  // namespace

// "a/b/c" gives "a/b", and "c" gives "" (the login folder); "/c" also gives "", since its slash is
// at index 0.
std::string Ftp_ParentOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void FtpKnowledge::Forget() {
    // Every question counts as known again after a new login; `expected_` is left as it was.
    factsKnown_ = sizeKnown_ = nameListingKnown_ = longListingKnown_ = true;
    shown_.clear();
    stored_.clear();
    made_.clear();
    sized_.clear();
    longListed_.clear();
}

void FtpKnowledge::Stored(const std::string& path) {
    if (!Has(stored_, path)) stored_.push_back(path);
}

void FtpKnowledge::Deleted(const std::string& path) { Drop(stored_, path); }

void FtpKnowledge::Made(const std::string& folder) {
    // A folder already implied by a stored file is not added: with "d/f" stored, Made("d") adds
    // nothing.
    if (!KnownThere(folder, true)) made_.push_back(folder);
}

void FtpKnowledge::FolderRemoved(const std::string& folder) {
    Drop(made_, folder);
    // The trust goes to the parent folder with folders=true, because RMD's removal is its "there"
    // for folders beside it.
    SetTrust(Question::Removal, true, Ftp_ParentOf(folder), Trust::Trusted);
}

void FtpKnowledge::Sized(const std::string& path) {
    if (!Has(sized_, path)) sized_.push_back(path);
    // Its own file's size: SIZE answers for files in its folder.
    if (Has(stored_, path)) SetTrust(Question::Size, false, Ftp_ParentOf(path), Trust::Trusted);
}

void FtpKnowledge::LongListed(const std::string& path) {
    if (!Has(longListed_, path)) longListed_.push_back(path);
    if (Has(stored_, path)) SetTrust(Question::LongListing, false, Ftp_ParentOf(path), Trust::Trusted);
}

void FtpKnowledge::Own(const std::string& path) {
    Stored(path);
    if (Has(sized_, path)) SetTrust(Question::Size, false, Ftp_ParentOf(path), Trust::Trusted);
    if (Has(longListed_, path)) SetTrust(Question::LongListing, false, Ftp_ParentOf(path), Trust::Trusted);
}

void FtpKnowledge::Expect(const std::string& folder) {
    // An empty folder is never expected, so the login folder never takes part in ExpectedIn.
    if (!folder.empty() && !Has(expected_, folder)) expected_.push_back(folder);
}

void FtpKnowledge::NotKnown(Question question) {
    switch (question) {
    case Question::Facts: factsKnown_ = false; break;
    case Question::Size: sizeKnown_ = false; break;
    case Question::NameListing: nameListingKnown_ = false; break;
    case Question::LongListing: longListingKnown_ = false; break;
    // These three have no flag, so Known always reports them as known and NotKnown ignores them.
    case Question::Step:
    case Question::RenameFrom:
    case Question::Removal: break;
    }
}

void FtpKnowledge::RenameFromAnswered(const std::string& from, int code) {
    if (code == 350 && Has(stored_, from)) SetTrust(Question::RenameFrom, false, Ftp_ParentOf(from), Trust::Trusted);
}

// The file is then known there under its new name only.
void FtpKnowledge::Renamed(const std::string& from, const std::string& to) {
    Drop(stored_, from);
    stored_.push_back(to);
}

bool FtpKnowledge::Known(Question question) const {
    switch (question) {
    case Question::Facts: return factsKnown_;
    case Question::Size: return sizeKnown_;
    case Question::NameListing: return nameListingKnown_;
    case Question::LongListing: return longListingKnown_;
    case Question::Step:
    case Question::RenameFrom:
    case Question::Removal: return true;
    }
    return false;
}

FtpKnowledge::Trust FtpKnowledge::TrustIn(Question question, bool folders, const std::string& folder) const {
    for (const Shown& s : shown_)
        if (s.question == question && s.folders == folders && s.folder == folder) return s.trust;
    return Trust::Unknown;
}

// The first trust set for a question, kind and folder sticks. A later Trusted cannot undo a
// Refused, and a later Refused cannot undo a Trusted.
void FtpKnowledge::SetTrust(Question question, bool folders, const std::string& folder, Trust trust) {
    for (Shown& s : shown_)
        if (s.question == question && s.folders == folders && s.folder == folder) {
            if (s.trust == Trust::Unknown) s.trust = trust;
            return;
        }
    shown_.push_back({question, folders, folder, trust});
}

// The '/' check stops a folder from matching on a bare prefix: "d" matches stored "d/f" but not
// "dx/f".
bool FtpKnowledge::KnownThere(const std::string& path, bool folders) const {
    if (!folders) return Has(stored_, path);
    if (Has(made_, path)) return true;
    // A folder a stored file is in.
    for (const std::string& file : stored_)
        if (file.size() > path.size() && file.compare(0, path.size(), path) == 0 && file[path.size()] == '/')
            return true;
    return false;
}

std::string FtpKnowledge::KnownIn(const std::string& folder, bool folders, const std::string& besides) const {
    if (!folders) {
        for (const std::string& file : stored_)
            if (file != besides && Ftp_ParentOf(file) == folder) return file;
        return {};
    }
    for (const std::string& made : made_)
        if (made != besides && Ftp_ParentOf(made) == folder) return made;
    // Every folder along a stored path counts. With "a/b/c.txt" stored and folder "a", the prefix
    // "a" has parent "" and is skipped, so "a/b" is returned.
    for (const std::string& file : stored_) {
        // Each folder on the way to a stored file.
        for (std::string::size_type slash = file.find('/'); slash != std::string::npos;
             slash = file.find('/', slash + 1)) {
            const std::string part = file.substr(0, slash);
            if (part != besides && Ftp_ParentOf(part) == folder) return part;
        }
    }
    return {};
}

std::string FtpKnowledge::ExpectedIn(const std::string& folder, const std::string& besides) const {
    for (const std::string& expected : expected_)
        if (expected != besides && Ftp_ParentOf(expected) == folder) return expected;
    return {};
}

void FtpKnowledge::ProofAnswered(Question question, bool folders, const std::string& folder, Answer said,
                                 bool expectedOnly) {
    if (said == Answer::There) SetTrust(question, folders, folder, Trust::Trusted);
    // A folder that is only expected may simply not exist, so its "not there" refuses nothing.
    if (said == Answer::NotThere && !expectedOnly) SetTrust(question, folders, folder, Trust::Refused);
}

// A "There" wins even over a Gone verdict. With sameAgain false, Size saying "not there" twice
// counts once, and a trusted Facts "not there" then makes two, which gives Gone.
void FtpKnowledge::Absence::Heard(Question question, Trust trust, Answer said) {
    if (said == Answer::There) {
        verdict_ = Verdict::There;
        return;
    }
    if (verdict_ != Verdict::Unsure || said != Answer::NotThere || trust != Trust::Trusted) return;
    const bool again = std::find(counted_.begin(), counted_.end(), question) != counted_.end();
    if (again && !sameAgain_) return;
    if (!again) counted_.push_back(question);
    if (++notThere_ == 2) verdict_ = Verdict::Gone;
}

bool FtpKnowledge::Absence::Counted(Question question) const {
    return std::find(counted_.begin(), counted_.end(), question) != counted_.end();
}

FtpKnowledge::Look::Look(FtpKnowledge& knowledge, std::string path, bool folders)
    : k_(knowledge), path_(std::move(path)), folder_(Ftp_ParentOf(path_)), folders_(folders) {}

// Say Size is trusted and NameListing is unknown: {Facts, Size, NameListing, LongListing} becomes
// {Size, Facts, LongListing}. stable_partition moves trusted questions first and keeps the rest in
// their order.
std::vector<FtpKnowledge::Question> FtpKnowledge::Look::Order(bool stepAsked) const {
    std::vector<Question> order =
        folders_ ? std::vector<Question>{Question::Facts, Question::Step}
                 : std::vector<Question>{Question::Facts, Question::Size, Question::NameListing, Question::LongListing};
    std::erase_if(order, [&](Question q) {
        return !k_.Known(q) || (q == Question::Step && !stepAsked) ||
               k_.TrustIn(q, folders_, folder_) == Trust::Refused;
    });
    std::stable_partition(order.begin(), order.end(),
                          [&](Question q) { return k_.TrustIn(q, folders_, folder_) == Trust::Trusted; });
    return order;
}

FtpKnowledge::Look::Next FtpKnowledge::Look::Heard(Question question, Answer said) {
    // `asking_` tells ProofHeard which question the proof is for. `proof_` is cleared so that an
    // earlier proof name is not asked again.
    asking_ = question;
    proof_.clear();
    if (said == Answer::There) {
        if (k_.KnownThere(path_, folders_)) k_.SetTrust(question, folders_, folder_, Trust::Trusted);
        // Any question that said "not there" earlier in this look is contradicted by this "there",
        // so it is refused for the kind and folder.
        for (Question wrong : saidNotThere_) k_.SetTrust(wrong, folders_, folder_, Trust::Refused);
        return Next::There;
    }
    if (said != Answer::NotThere) return Next::NextQuestion;
    saidNotThere_.push_back(question);
    if (k_.TrustIn(question, folders_, folder_) == Trust::Trusted) return Next::NotThere;
    // A "not there" of a name already known there shows the question lies, so the look moves on.
    if (k_.KnownThere(path_, folders_)) {
        k_.SetTrust(question, folders_, folder_, Trust::Refused);
        return Next::NextQuestion;
    }
    // Shown first with a name known there (the first time such a name is
    // asked); for folders, with one expected there when none is known.
    proof_ = k_.KnownIn(folder_, folders_, path_);
    proofExpectedOnly_ = proof_.empty() && folders_;
    // Only folders fall back to an expected name. For files, an empty KnownIn means no proof can
    // be asked.
    if (proofExpectedOnly_) proof_ = k_.ExpectedIn(folder_, path_);
    return proof_.empty() ? Next::NextQuestion : Next::AskProof;
}

FtpKnowledge::Look::Next FtpKnowledge::Look::ProofHeard(Answer said) {
    k_.ProofAnswered(asking_, folders_, folder_, said, proofExpectedOnly_);
    // A "there" for the proof name trusts the question, so its earlier "not there" of `path_`
    // stands.
    return said == Answer::There ? Next::NotThere : Next::NextQuestion;
}

void FtpKnowledge::Look::Listed(bool listed) {
    if (!listed) return;
    // The listing named the path, so every question that denied it in this look is refused.
    for (Question wrong : saidNotThere_) k_.SetTrust(wrong, folders_, folder_, Trust::Refused);
}

}  // namespace tarvo
