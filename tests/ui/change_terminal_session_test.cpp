// Change Terminal (System page, key 1) on the open register, the new
// number's settings file trickled by the back office: the session's
// "Communication Status" window is drawn by the window's own thread while
// the file comes, and the program's end during that download, or during the
// terminal-number form's download at a first start, ends the form's worker
// before anything it uses goes: no message and no log line after the end,
// no temporary copy left.
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <filesystem>
#include <fstream>
#include <string>

#include "config/constants.h"
#include "demo_window.h"
#include "platform/program_lock.h"
#include "test_ftp.h"
#include "test_net.h"
#include "ui/terminal_form.h"

namespace tarvo::ui {
namespace {

namespace fs = std::filesystem;

const char kUser[] = "store12";
const char kPassword[] = "s3cret";
constexpr int kWaitMs = 30000;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary copies of downloads in `files`.
int Temporaries(const std::string& files) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(files))
        if (e.path().filename().string().rfind(".download-", 0) == 0) ++n;
    return n;
}

// The program folder's back office is `ftp` (plain FTP), on disk and in the
// identity the program read at its start; the Internet check `internet`.
void PointAt(AppController& app, const std::string& home, const LocalFtpServer& ftp, const LocalHttpServer& internet,
             const std::string& number) {
    std::ofstream(home + "/Tarvo.ini", std::ios::binary | std::ios::trunc)
        << "[Tarvo]\n"
        << (number.empty() ? "" : "TerminalNumber=" + number + "\n") << "FtpHost=" << ftp.Host()
        << "\nFtpUser=" << kUser << "\nFtpPassword=" << kPassword << "\nFtpTls=0\nInternetCheckUrl=" << internet.Url()
        << "\nPrintToScreen=1\n";
    ASSERT_TRUE(app.Context().identity->Load());
    app.Context().internet.url = internet.Url();
    gConstants.servers.gFtpTls = false;
    gConstants.servers.gFtpCaFile.clear();
}

// The number typed on the terminal-number form and Register pressed.
void Register(TerminalForm& form, const char* number) {
    form.numTerminalNumber()->clear();
    QTest::keyClicks(form.numTerminalNumber(), number);
    QTest::mouseClick(form.btnRegisterTerminalNumber(), Qt::LeftButton);
}

class ChangeTerminalTest : public DemoWindowTest {
protected:
    void SetUp() override {
        DemoWindowTest::SetUp();
        if (HasFatalFailure()) return;
        server.Write("Files/7654321.SET", dir.Read("Files/1234567.SET"));
    }
    // Change Terminal on the System page, once nothing is left unsent.
    void OpenTerminalForm() {
        LogIn();
        Touch("BSys_1");
        Touch("mDept_24");  // Delete All (the question answers yes here)
        Touch("BSys_1");
        Touch("mDept_1");
        ASSERT_TRUE(QTest::qWaitFor([&] { return app->Terminal() && app->Terminal()->isVisible(); }, kWaitMs));
    }
    std::string Files() const { return dir.Path() + "/Files"; }

    TestDir server;
    LocalHttpServer internet{200};
};

// The session of Change Terminal shows its window over the register, drawn
// by the window's thread: it is up, its Internet and server rows checked,
// while the settings file comes; before, the form's worker showed and
// painted it (and ran its timer), under the window's thread's feet.
TEST_F(ChangeTerminalTest, TheSessionsWindowIsDrawnByTheWindowsThreadWhileTheNewNumbersFileComes) {
    LocalFtpServer ftp(server.Path(), kUser, kPassword, "trickle-get:400");
    ASSERT_TRUE(ftp.Running());
    OpenTerminalForm();
    if (HasFatalFailure()) return;
    PointAt(*app, dir.Path(), ftp, internet, "1234567");
    QSignalSpy restart(app.get(), &AppController::RestartRequested);
    QtSessionWindow* status = app->Session();
    ASSERT_NE(status, nullptr);

    Register(*app->Terminal(), "7654321");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Temporaries(Files()) > 0 || restart.count() > 0; }, kWaitMs))
        << ReadAll(Files() + "/1234567.LOG");
    // The file is on its way: the window is up, its first rows drawn.
    EXPECT_TRUE(QTest::qWaitFor([&] { return status->isVisible(); }, 5000));
    EXPECT_TRUE(status->Picture(SessionRow::Internet, 1)->isVisible());
    EXPECT_TRUE(status->Picture(SessionRow::Server, 1)->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return restart.count() == 1; }, kWaitMs)) << ReadAll(Files() + "/7654321.LOG");
    EXPECT_EQ(status->RefusedCalls(), 0) << "the window was drawn from another thread";
    EXPECT_EQ(dir.Read("Files/7654321.SET"), dir.Read("Files/1234567.SET"));
    EXPECT_EQ(app->Context().identity->TerminalNumber(), "7654321");
}

// The program ends (what main does once its event loop has ended) during
// Change Terminal's download, again and again: the form's worker is over
// before the controller goes, says nothing more, writes no log line after
// the log has closed, and leaves no temporary copy.
TEST_F(ChangeTerminalTest, TheProgramsEndDuringTheNewNumbersDownloadEndsTheFormsWorkerFirst) {
    LocalFtpServer ftp(server.Path(), kUser, kPassword, "trickle-get:100");
    ASSERT_TRUE(ftp.Running());
    OpenTerminalForm();
    if (HasFatalFailure()) return;
    PointAt(*app, dir.Path(), ftp, internet, "1234567");
    Register(*app->Terminal(), "7654321");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Temporaries(Files()) > 0; }, kWaitMs))
        << ReadAll(Files() + "/7654321.LOG");
    const auto messages = MessageBoxesShown().size();

    app->StopWorkers();
    Data_CloseAll(gData);
    ProgramLog().Close();
    const std::string logged = ReadAll(Files() + "/7654321.LOG");
    app.reset();
    // Whatever was still queued for the window finds nothing to run.
    QTest::qWait(1000);
    EXPECT_EQ(ReadAll(Files() + "/7654321.LOG"), logged) << "a line written after the log closed";
    EXPECT_EQ(MessageBoxesShown().size(), messages) << MessageBoxesShown().join("\n").toStdString();
    EXPECT_EQ(Temporaries(Files()), 0);
    EXPECT_FALSE(fs::exists(Files() + "/7654321.SET"));
}

// The same at a first start: the terminal-number form's Register fetching
// the settings file, the program's end meanwhile, three times over.
TEST(TerminalFormQuitTest, TheProgramsEndDuringTheFormsDownloadEndsItsWorkerFirst) {
    for (int quit = 1; quit <= 3; ++quit) {
        SCOPED_TRACE("quit " + std::to_string(quit));
        FreshRegisterState();
        TestDir dir, server;
        server.Write("Files/1234567.SET", ReadAll(std::string(TARVO_SOURCE_DIR) + "/demo/Files/1234567.SET"));
        LocalFtpServer ftp(server.Path(), kUser, kPassword, "trickle-get:100");
        ASSERT_TRUE(ftp.Running());
        LocalHttpServer internet(200);
        auto app = std::make_unique<AppController>(dir.Path(), nullptr);
        PointAt(*app, dir.Path(), ftp, internet, "");
        app->Start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return app->Terminal() && app->Terminal()->isVisible(); }, kWaitMs));
        PointAt(*app, dir.Path(), ftp, internet, "");
        Register(*app->Terminal(), "1234567");
        const std::string files = dir.Path() + "/Files";
        ASSERT_TRUE(QTest::qWaitFor([&] { return Temporaries(files) > 0; }, kWaitMs))
            << ReadAll(files + "/1234567.LOG");
        const auto messages = MessageBoxesShown().size();

        app->StopWorkers();
        Data_CloseAll(gData);
        ProgramLog().Close();
        const std::string logged = ReadAll(files + "/1234567.LOG");
        app.reset();
        QTest::qWait(500);
        EXPECT_EQ(ReadAll(files + "/1234567.LOG"), logged) << "a line written after the log closed";
        EXPECT_EQ(MessageBoxesShown().size(), messages) << MessageBoxesShown().join("\n").toStdString();
        EXPECT_EQ(Temporaries(files), 0);
        IdentityStore stored(dir.Path());
        ASSERT_TRUE(stored.Load());
        EXPECT_EQ(stored.TerminalNumber(), "") << "a number kept without its settings file";
        ProgramFolder_Unlock();
    }
}

}  // namespace
}  // namespace tarvo::ui
