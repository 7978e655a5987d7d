/*
 * Drives the two dial-up set-up windows. DialSetupForm keeps every rule and piece of state: the
 * window shown, the entry list and choice, the message and the busy flag. It hands each change to
 * the view through Update, which redraws from the form's getters. Load reads the phonebook and
 * sets the first message. Connect_Click checks the chosen entry with the phonebook, then runs the
 * dial command and the Internet check as a job and writes the outcome back in `done`. Ok_Click
 * saves a new entry and rereads the list.
 */
#include "transfer/dial_setup.h"

#include <memory>
#include <utility>

#include "common/cp1252.h"
#include "common/line_reader.h"
#include "config/settings.h"
#include "data/log.h"
#include "platform/files.h"
#include "transfer/dialup.h"

namespace tarvo {

namespace {

// Aggregate initialisation fills the fields in their declaration order in DialSetupCaptions, so a
// text moved here lands in another field.
const DialSetupCaptions kEnglish{
    "Dial-Up Connection",
    "Please select a connection or create a new one.",
    "No Dial Up Connections",
    "Please select connection",
    "Please create a new connection",
    "Connect",
    "New",
    "Exit",
    "New Dial-Up Connection",
    "Connection Name",
    "Username",
    "Password",
    "OK",
    "Cancel",
    "Connection Saved",
    "Please type the connection name.",
    "A name, user name or password must be one line of at most 256 characters.",
    "The connection could not be saved. See the log.",
    "Cannot Continue",
    "You need to have Dial-Up Network installed on your machine to run this program",
    "No dial command is configured (DialCommand in Tarvo.ini).",
    "No dial command is configured (DialCommand in Tarvo.ini). A connection can be made and saved now; it can be "
    "dialled once DialCommand is set.",
};

// One text per field in the same order as kEnglish; these accents are UTF-8 until InCp1252
// converts them.
const DialSetupCaptions kFrench{
    "Connexion commutée",
    "Veuillez choisir une connexion ou en créer une nouvelle.",
    "Aucune connexion commutée",
    "Veuillez choisir une connexion",
    "Veuillez créer une nouvelle connexion",
    "Connecter",
    "Nouvelle",
    "Quitter",
    "Nouvelle connexion commutée",
    "Nom de la connexion",
    "Nom d'utilisateur",
    "Mot de passe",
    "OK",
    "Annuler",
    "Connexion enregistrée",
    "Veuillez taper le nom de la connexion.",
    "Un nom, un nom d'utilisateur ou un mot de passe doit tenir sur une ligne d'au plus 256 caractères.",
    "La connexion n'a pu être enregistrée. Voir le journal.",
    "Impossible de continuer",
    "L'accès réseau à distance doit être installé sur cet ordinateur pour utiliser ce programme",
    "Aucune commande de composition n'est configurée (DialCommand dans Tarvo.ini).",
    "Aucune commande de composition n'est configurée (DialCommand dans Tarvo.ini). Une connexion peut être créée et "
    "enregistrée maintenant ; elle pourra être composée une fois DialCommand défini.",
};

void Log(const std::string& text) { ProgramLog().Write(1, "Dial-up set-up: " + text); }

// `why` as a sentence of its own under the window's message.
std::string WhyLine(std::string why) {
    if (why.empty()) return "";
    // Only an ASCII lower-case first letter is raised: "the dial command did not end in time"
    // becomes "\nThe dial command did not end in time.".
    if (why[0] >= 'a' && why[0] <= 'z') why[0] = static_cast<char>(why[0] - 'a' + 'A');
    if (why.back() != '.') why += '.';
    return "\n" + why;
}

// The captions above are written as UTF-8; the form's texts are the core's
// windows-1252.
DialSetupCaptions InCp1252(DialSetupCaptions c) {
    // Every string field is listed here; a field added to DialSetupCaptions but left out would
    // stay UTF-8.
    for (std::string* t : {&c.title,
                           &c.prompt,
                           &c.noConnections,
                           &c.selectConnection,
                           &c.createConnection,
                           &c.connect,
                           &c.newEntry,
                           &c.exit,
                           &c.newTitle,
                           &c.name,
                           &c.user,
                           &c.password,
                           &c.ok,
                           &c.cancel,
                           &c.saved,
                           &c.nameRequired,
                           &c.valueUnfit,
                           &c.notSaved,
                           &c.cannotContinueTitle,
                           &c.cannotContinue,
                           &c.noDialCommand,
                           &c.noDialCommandGoesOn})
        *t = Utf8ToCp1252(*t);
    return c;
}

}  // namespace

const DialSetupCaptions& DialSetup_Captions(int language) {
    // Function-local statics: each language is converted once, on first use, and the references
    // handed out stay valid to the program's end.
    static const DialSetupCaptions english = InCp1252(kEnglish);
    static const DialSetupCaptions french = InCp1252(kFrench);
    // Any value but 2, including 0 from an unread setting, gets English.
    return language == 2 ? french : english;
}

int DialSetup_Language(const std::string& programFolder, const std::string& terminal) {
    // Without a terminal number there is no settings file to look for, so English; a file that
    // cannot be opened also means English.
    if (terminal.empty()) return 1;
    LineReader r;
    if (!r.Open(FindFileNoCase(programFolder + "/Files", terminal + ".SET"))) return 1;
    Settings s;
    std::string line, detail;
    while (r.Next(line))
        if (line.rfind("200 ", 0) == 0) Setup_ApplyLine(s, line, detail);
    return TextLanguage(s);
}

DialSetupForm::DialSetupForm(DialSetupView& view, DialSetupSetup setup)
    : view_(view), setup_(std::move(setup)), phonebook_(setup_.programFolder, setup_.commands) {
    // Until Load reads the phonebook the list shows the no-connections caption.
    listText_ = Captions().noConnections;
}

std::string DialSetupForm::MessageOf(tarvo::Message number) const {
    // With no message table each numbered message is empty, leaving only what WhyLine adds.
    if (!setup_.tables) return "";
    return MessageText(*setup_.tables, number, setup_.language == 2 ? 2 : 1);
}

void DialSetupForm::ReadEntries(const std::string& listText) {
    entries_ = phonebook_.DUN_Services();
    entryTexts_.clear();
    // entries_ keeps the names as Dial.Set holds them, to hand back to the phonebook; entryTexts_
    // keeps the windows-1252 text shown. One index points into both.
    for (const std::string& e : entries_) entryTexts_.push_back(BytesToCp1252(e));
    // A reread list drops the choice, since the old index may now name another entry or none.
    chosen_ = -1;
    // An empty phonebook overrides the caption asked for and tells the user to create an entry.
    listText_ = entries_.empty() ? Captions().createConnection : listText;
}

void DialSetupForm::Load() {
    dialConfigured_ = !setup_.commands.connect.empty();
    ReadEntries(Captions().selectConnection);
    message_ = dialConfigured_ ? Captions().prompt : Captions().noDialCommand;
    shown_ = Shown::DialUp;
    Update();
    if (!dialConfigured_) {
        // Nothing to dial with, but an entry can still be made for later:
        // the box says so, under the window's own title, and the set-up goes
        // on.
        Log("no dial command is configured (DialCommand in Tarvo.ini)");
        view_.DialSetup_Box(Captions().title, Captions().noDialCommandGoesOn);
    }
}

void DialSetupForm::Entry_Chosen(int index) {
    if (busy_) return;
    // Any index out of range, -1 included, clears the choice but leaves the list text as it was.
    if (index >= 0 && index < static_cast<int>(entries_.size())) {
        chosen_ = index;
        listText_ = entryTexts_[static_cast<std::size_t>(index)];
    } else {
        chosen_ = -1;
    }
    Update();
}

void DialSetupForm::Connect_Click() {
    // Guards against a click the view did not disable: busy, no dial command or no entries.
    if (!ConnectEnabled()) return;
    if (chosen_ < 0) {
        message_ = Captions().selectConnection;
        Update();
        return;
    }
    // A copy, since ReadEntries may replace entries_ before `done` uses the name.
    const std::string entry = entries_[static_cast<std::size_t>(chosen_)];
    std::string why;
    if (phonebook_.Establish_Link(entry, &why) != 0) {
        // Dial.Set changed or went since the list was read.
        Log(why);
        message_ = MessageOf(Message::UnableToDialOutToInternet) + WhyLine(why);
        // The list is reread to match the phonebook again, which clears the choice.
        ReadEntries(Captions().selectConnection);
        Update();
        return;
    }
    // Set before the job is posted so every button stays disabled until `done` clears it.
    busy_ = true;
    message_ = MessageOf(Message::EstablishingAConnectionToTheInternet);
    Update();

    struct Job {
        DialCommands commands;
        DialValues values;
        InternetCheckConfig internet;
        // RasDialConnect returns 1 only when the Internet check answered after a dial, 3 on every
        // failure.
        int result = 3;
        std::vector<std::string> notes;
    };
    auto job = std::make_shared<Job>();
    // The job holds its own commands, values and check settings, so the work reads nothing of the
    // form.
    job->commands = phonebook_.Commands();
    job->values = phonebook_.Values();
    job->internet = setup_.internet;
    // The program's end (the runner stopped) ends the dial command and the check.
    auto work = [job](std::stop_token stop) {
        job->result = RasDialConnect(
            job->commands, job->values, [&job, &stop] { return Internet_Check(job->internet, stop); }, stop,
            [&job](const std::string& text) { job->notes.push_back(text); });
    };
    // Captures `this`: the form must still exist when the job finishes.
    auto done = [this, job, entry] {
        for (const std::string& text : job->notes) ProgramLog().Write(1, text);
        busy_ = false;
        const std::string named = BytesToCp1252(entry);
        Log(job->result == 1 ? named + " dialled, the Internet answers" : named + " dialled, no Internet");
        if (job->result == 1) {
            message_ = MessageOf(Message::ConnectionTestSuccessful);
        } else {
            // Why, on the window's own line: a folder without a terminal
            // number has no log to look in.
            message_ = MessageOf(Message::UnableToDialOutToInternet) + WhyLine(Dial_Failure(job->notes));
        }
        Update();
    };
    PostOrRun(setup_.runner, std::move(work), std::move(done));
}

void DialSetupForm::New_Click() {
    if (busy_) return;
    shown_ = Shown::NewDialUp;
    Update();
}

void DialSetupForm::Ok_Click(const std::string& name, const std::string& user, const std::string& password) {
    // A click for a window not shown is ignored.
    if (shown_ != Shown::NewDialUp) return;
    std::string why;
    // Every outcome but Yes keeps frmNewDialUp open with a box saying why, so the values can be
    // retyped; only a failed write is logged, with the phonebook's reason.
    switch (phonebook_.Entry_Create(name, user, password, &why)) {
    case DialPhonebook::Created::Yes: break;
    case DialPhonebook::Created::NoName: view_.DialSetup_Box(Captions().newTitle, Captions().nameRequired); return;
    case DialPhonebook::Created::Unfit: view_.DialSetup_Box(Captions().newTitle, Captions().valueUnfit); return;
    case DialPhonebook::Created::NotWritten:
        Log(why);
        view_.DialSetup_Box(Captions().newTitle, Captions().notSaved);
        return;
    }
    Log("the connection " + BytesToCp1252(name) + " was saved in Dial.Set");
    view_.DialSetup_Box(Captions().saved, BytesToCp1252(name));
    shown_ = Shown::DialUp;
    ReadEntries(Captions().selectConnection);
    // Reset as in Load, replacing any earlier dial result.
    message_ = dialConfigured_ ? Captions().prompt : Captions().noDialCommand;
    Update();
}

void DialSetupForm::NewCancel_Click() {
    if (shown_ != Shown::NewDialUp) return;
    shown_ = Shown::DialUp;
    Update();
}

void DialSetupForm::Exit_Click() {
    if (busy_) return;
    // The view gets a last Update with nothing shown before DialSetup_End ends the program.
    shown_ = Shown::None;
    Update();
    view_.DialSetup_End();
}

}  // namespace tarvo
