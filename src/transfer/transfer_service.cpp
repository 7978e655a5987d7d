/*
 * Implements the transfer service. Sessions are forwarded to the configured CommunicationSession.
 * Connect, hang-up and the Internet check each run their work on a background runner, using copies
 * of this machine's configuration. Results and log lines are gathered in a shared object on the
 * worker. Only the completion callback logs, writes gComm and then calls done, so the worker never
 * touches gComm or the log.
 */
#include "transfer/transfer_service.h"

#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "data/log.h"
#include "kernel/register_context.h"

namespace tarvo {

namespace {
// The dial credentials are copied out of gComm, so the hang-up worker holds its own copy.
DialValues DialValuesOf(const CommState& c) { return {c.gDialEntry, c.gDialUser, c.gDialPassword}; }

// On `runner`, else the register's runner, or here and now when there is
// none; the work is handed the runner's stop.
void Run(BackgroundRunner* runner, std::function<void(std::stop_token)> work, std::function<void()> done) {
    PostOrRun(runner ? runner : Reg().runner, std::move(work), std::move(done));
}
}  // namespace

void SessionTransfer::Session_Start(CommMode mode, bool hidden, std::function<void(const CommOutcome&)> done) {
    // With no session, done runs at once with Done and false.
    if (session)
        session->Start(mode, hidden, std::move(done));
    else
        done({CommResult::Done, false});
}

void SessionTransfer::Connect_Start(std::function<void(ConnectResult)> done) {
    // What the worker reads and writes; nothing else.
    struct Job {
        InternetCheckConfig check;
        DialCommands dial;
        DialValues values;
        int settings = 2;
        std::string why;
        bool online = false;
        ConnectResult result = ConnectResult::Online;
        std::vector<std::string> notes;
    };
    // The job is shared by both lambdas, so it outlives this call and carries the worker's results
    // to the completion side.
    auto job = std::make_shared<Job>();
    job->check = Internet();
    job->dial = Dial();
    // A small local file: read here, used only when the Internet is down.
    job->settings = tarvo::ReadDialSettings(Reg().programFolder, job->values, &job->why);
    Run(
        runner,
        [job](std::stop_token stop) {
            job->online = tarvo::Internet_Check(job->check, stop);
            if (job->online) {
                job->result = ConnectResult::Online;
            } else if (job->settings != 1) {
                job->result = ConnectResult::NoDialSettings;
            } else {
                // The callback lets the dialler check the Internet again, and each check also
                // updates job->online. A return of 1 means Dialled; anything else means
                // DialFailed.
                const int dialled = tarvo::RasDialConnect(
                    job->dial, job->values,
                    [&job, &stop] { return job->online = tarvo::Internet_Check(job->check, stop); }, stop,
                    [&job](const std::string& text) { job->notes.push_back(text); });
                job->result = dialled == 1 ? ConnectResult::Dialled : ConnectResult::DialFailed;
            }
        },
        [job, done = std::move(done)] {
            for (const std::string& text : job->notes) ProgramLog().Write(1, text);
            // This is written whatever the result, so it holds the outcome of the last check made.
            gComm.gInternetAvailable = job->online;
            if (job->result == ConnectResult::NoDialSettings) ProgramLog().Write(1, "Dial-up: " + job->why);
            // The dial values are copied into gComm only when a dial was tried. When online, or
            // when there are no settings, gComm's dial fields stay as they were.
            if (job->result == ConnectResult::Dialled || job->result == ConnectResult::DialFailed) {
                gComm.gDialEntry = job->values.entry;
                gComm.gDialUser = job->values.user;
                gComm.gDialPassword = job->values.password;
            }
            done(job->result);
        });
}

void SessionTransfer::HangUp_Start(std::function<void()> done) {
    auto notes = std::make_shared<std::vector<std::string>>();
    Run(
        runner,
        [dial = Dial(), values = DialValuesOf(gComm), notes](std::stop_token stop) {
            tarvo::RasDialHangUp(dial, values, stop, [&notes](const std::string& text) { notes->push_back(text); });
        },
        [notes, done = std::move(done)] {
            for (const std::string& text : *notes) ProgramLog().Write(1, text);
            done();
        });
}

void SessionTransfer::InternetCheck_Start(std::function<void(bool)> done) {
    auto answer = std::make_shared<InternetAnswer>();
    Run(
        runner, [answer, check = Internet()](std::stop_token stop) { *answer = Internet_Ask(check, stop); },
        [answer, done = std::move(done)] {
            // An empty note logs nothing. The availability flag is still written.
            if (!answer->note.empty()) ProgramLog().Write(1, "Internet check: " + answer->note);
            gComm.gInternetAvailable = answer->online;
            done(answer->online);
        });
}

}  // namespace tarvo
