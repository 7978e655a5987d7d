// What the register's boxes draw of a text they did not write themselves: a
// dial command's own message (in the words and letters of the locale it ran
// under, with a terminal's colours, or one endless word) and the program
// folder's name (as the file system names it). The first start's box, its
// real start on a folder of its own, read as the cashier sees it offscreen.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <filesystem>
#include <memory>
#include <string>

#include "common/cp1252.h"
#include "data/log.h"
#include "demo_window.h"
#include "log_events.h"
#include "test_dir.h"
#include "test_net.h"
#include "ui/app_controller.h"
#include "ui/qt_text.h"
#include "ui/register_box.h"
#include "ui/text_fit.h"

namespace tarvo::ui {
namespace {

constexpr int kWaitMs = 20000;  // a limit for a loaded machine, not a measure
const char kOkEnds[] = "OK ends the program; start it again once the Internet check answers.";

// The text as the label draws it: without the characters that show nothing.
QString Visible(QString text) { return text.remove(QChar(0x2060)).remove(QChar(0x200B)); }

// What a box showed, read while it was up.
struct BoxSeen {
    bool seen = false;
    QString title, text;
    bool textFits = false;     // the fit check of the windows: nothing clipped
    bool labelInside = false;  // the whole label inside the box
    bool boxOnScreen = false;  // the whole box on the screen
    int titleHeight = 0;       // the title strip's height
    int oneLineStrip = 0;      // a one-line strip's height in the title's font
    QString lastLine;          // the last line as laid out in the label
    bool lastLineInside = false;
    long lastLineDark = 0;  // text pixels drawn where the last line goes
};

// The pixels darker than the box's background.
long DarkPixels(const QImage& image, const QRect& in) {
    long dark = 0;
    for (int y = std::max(0, in.top()); y <= std::min(image.height() - 1, in.bottom()); ++y)
        for (int x = std::max(0, in.left()); x <= std::min(image.width() - 1, in.right()); ++x)
            if (qGray(image.pixel(x, y)) < 100) ++dark;
    return dark;
}

BoxSeen Read(RegisterBox* box) {
    BoxSeen r;
    r.seen = true;
    r.title = box->TitleLabel()->text();
    QLabel* label = box->TextLabel();
    r.text = Visible(label->text());
    const std::optional<TextRoom> room = TextRoomOf(label);
    r.textFits = room && TextFits(label->font(), label->text(), *room);
    r.labelInside = box->rect().contains(QRect(label->mapTo(box, QPoint(0, 0)), label->size()));
    r.boxOnScreen = box->screen()->geometry().contains(box->geometry());
    r.titleHeight = box->TitleLabel()->height();
    const QMargins m = box->TitleLabel()->contentsMargins();
    r.oneLineStrip = QFontMetrics(box->TitleLabel()->font()).height() + m.top() + m.bottom();

    // The label's lines as it lays them out at its width: the last one must
    // lie inside the label and be drawn there.
    const QRect inside = label->contentsRect();
    QString shown = label->text();
    shown.replace('\n', QChar::LineSeparator);
    QTextLayout layout(shown, label->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    QTextLine last;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(inside.width());
        line.setPosition(QPointF(0, y));
        y += line.height();
        last = line;
    }
    layout.endLayout();
    if (last.isValid()) {
        r.lastLine = Visible(shown.mid(last.textStart(), last.textLength())).trimmed();
        // Where the label draws its lines: centred vertically in its room.
        const int top = inside.top() + std::max(0, (inside.height() - static_cast<int>(y)) / 2);
        const QRect band(inside.left(), top + static_cast<int>(last.y()), inside.width(),
                         static_cast<int>(last.height()));
        r.lastLineInside = inside.contains(band);
        r.lastLineDark = DarkPixels(label->grab().toImage(), band);
    }
    return r;
}

class FirstStartBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        FreshRegisterState();
        ASSERT_TRUE(offline.Bound());
    }
    void TearDown() override { ProgramLog().Close(); }

    // The first start of a register whose program folder is `name`, without
    // its settings file and the Internet, whose dial command writes `said`
    // on its standard error and fails: the box it ends with, read.
    BoxSeen FirstStart(const std::string& name, const std::string& said) {
        folder = dir / name;
        std::filesystem::create_directories(folder + "/Files");
        dir.Write(name + "/Files/Dial.Set", "Ligne\r\nu\r\nmot-2-passe\r\n");
        dir.Write("said", said);
        dir.Write("dial.sh", "cat " + Quoted(dir / "said") + " >&2\nexit 3\n");
        dir.Write(name + "/Tarvo.ini",
                  "[Tarvo]\nTerminalNumber=1234567\nFtpHost=127.0.0.1:" + std::to_string(offline.Port()) +
                      "\nFtpUser=u\nFtpPassword=p\n" + "InternetCheckUrl=" + offline.Url() + "\nDialCommand=/bin/sh " +
                      Quoted(dir / "dial.sh") + " {entry}\n");
        BoxSeen seen;
        InteractiveBoxes interactive;
        BoxCloser closer([&seen](RegisterBox* box) {
            if (!seen.seen) seen = Read(box);
        });
        auto app = std::make_unique<AppController>(folder, nullptr);
        app->Context().internet.connectTimeoutMs = 5000;  // loopback refuses at once
        app->Context().internet.totalTimeoutMs = 5000;
        QSignalSpy finished(app.get(), &AppController::Finished);
        app->Start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished.count() > 0; }, kWaitMs)) << "the program did not end";
        app.reset();
        return seen;
    }

    TestDir dir;
    ClosedPort offline;
    std::string folder;
};

// A dial command's French message (UTF-8, as a dialler writes it under a
// French locale), coloured with a terminal's escape sequences, and a program
// folder named with accents: the box draws both in their own letters, and
// nothing of an escape sequence.
TEST_F(FirstStartBoxTest, ADialersFrenchMessageAndAFolderWithAccentsAreShownAsWritten) {
    const BoxSeen box = FirstStart("caisse-\xC3\xA9t\xC3\xA9", "\x1B[31m\xC3\x89"
                                                               "chec: ligne occup\xC3\xA9"
                                                               "e\x1B[0m\n\x1B]0;titre\x07suite\n");
    ASSERT_TRUE(box.seen) << "no box came";
    EXPECT_TRUE(box.text.contains(QString::fromUtf8("exit status 3: \"\xC3\x89"
                                                    "chec: ligne occup\xC3\xA9"
                                                    "e\".")))
        << box.text.toStdString();
    const QString ini = QString::fromUtf8(folder + "/Tarvo.ini");
    EXPECT_TRUE(box.text.contains("correct InternetCheckUrl in " + ini + ".")) << box.text.toStdString();
    EXPECT_FALSE(box.text.contains(QString::fromUtf8("\xC3\x83"))) << "text decoded twice: " << box.text.toStdString();
    EXPECT_FALSE(box.text.contains(QChar(0xFFFD))) << box.text.toStdString();
    EXPECT_FALSE(box.text.contains("[31m")) << box.text.toStdString();
    EXPECT_FALSE(box.text.contains("[0m")) << box.text.toStdString();
    EXPECT_TRUE(box.textFits) << box.text.toStdString();
    // The log names the folder by its bytes, as the file system does: what
    // the box showed is found there.
    const std::string log = LogText(dir.Read("caisse-\xC3\xA9t\xC3\xA9/Files/1234567.LOG"));
    EXPECT_NE(log.find(folder + "/Tarvo.ini"), std::string::npos) << log;
}

// A dial command that writes megabytes without a blank (a progress bar): the
// word breaks where it must, so the box keeps a one-line title strip, shows
// every line inside itself on the screen, its first and its own last line
// (what OK does) among them.
TEST_F(FirstStartBoxTest, OneEndlessWordBreaksAndTheBoxShowsItsFirstAndLastLines) {
    const BoxSeen box = FirstStart("caisse", std::string(3 << 20, '#') + "\n");
    ASSERT_TRUE(box.seen) << "no box came";
    EXPECT_TRUE(box.text.startsWith("You require a default dialup connection")) << box.text.toStdString();
    EXPECT_TRUE(box.text.endsWith(kOkEnds)) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QString(197, '#') + "...")) << "the message's first 200 characters";
    EXPECT_TRUE(box.textFits) << "the text is clipped";
    EXPECT_TRUE(box.labelInside);
    EXPECT_TRUE(box.boxOnScreen);
    EXPECT_LE(box.titleHeight, box.oneLineStrip + 2) << "the title strip took the text's room";
    // The box's own last line, whole or the end of it wrapped.
    EXPECT_FALSE(box.lastLine.isEmpty());
    EXPECT_TRUE(QString(kOkEnds).endsWith(box.lastLine)) << box.lastLine.toStdString();
    EXPECT_TRUE(box.lastLineInside) << "the last line is cut";
    EXPECT_GT(box.lastLineDark, 50) << "the last line is not drawn";
}

// The core's text as a window shows it: windows-1252, and the words of a path
// as the file system names them (UTF-8), whatever is around them.
TEST(QtTextShown, APathShowsAsTheFileSystemNamesItAndTheRestAsWindows1252) {
    const struct {
        const char* core;
        const char* shown;  // UTF-8
    } cases[] = {
        {"Entr\xE9"
         "e Invalide \x80",
         "Entrée Invalide €"},
        {"in /srv/caisse-\xC3\xA9t\xC3\xA9/Tarvo.ini.", "in /srv/caisse-été/Tarvo.ini."},
        {"\xC9"
         "chec (\"/srv/caisse-\xC3\xA9t\xC3\xA9/dial.sh\") \xE0 l'appel",
         "Échec (\"/srv/caisse-été/dial.sh\") à l'appel"},
        // A folder named in windows-1252 by another system: its bytes as
        // they are.
        {"/srv/caisse-\xE9t\xE9/Files", "/srv/caisse-été/Files"},
        // Not a path: windows-1252 even where the bytes could be UTF-8.
        {"R\xC9GL\xC9\xA0!", "RÉGLÉ\u00A0!"},
    };
    for (const auto& c : cases) EXPECT_EQ(FromCore(c.core), QString::fromUtf8(c.shown)) << c.shown;
}

}  // namespace
}  // namespace tarvo::ui
