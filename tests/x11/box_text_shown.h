// A message box on a real X server shows all of its text: the screen shows,
// inside the box's text label, the strokes of every wrapped line of it, not
// a box sized for fewer lines that cuts the first and the last in half.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <string>

#include "ui/register_box.h"
#include "ui/startup_window.h"
#include "x_screen.h"

namespace tarvo::ui {

// What the screen shows of a box's text, against the text drawn whole.
struct BoxTextShown {
    bool shown = false;  // the box came up and was read
    int linesRoom = 0;   // the label's height, in lines of its font
    int linesNeeded = 0;
    long darkShown = 0;  // text pixels the screen shows inside the label
    long darkWhole = 0;  // text pixels of the whole text, wrapped at its width
};

// The dark (text) pixels of an image.
inline long DarkPixels(const QImage& image) {
    long dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 100) ++dark;
    return dark;
}

// Shows `text` in a message box over `over` (null: over nothing, as at a
// first start), reads the screen once it shows the box, and closes it.
inline BoxTextShown ShowBoxAndReadItsText(XScreen& screen, QWidget* over, const std::string& text, int waitMs) {
    BoxTextShown r;
    qunsetenv("TARVO_NONINTERACTIVE");
    QTimer::singleShot(0, [&] {
        if (!QTest::qWaitFor([] { return qobject_cast<RegisterBox*>(QApplication::activeModalWidget()); }, waitMs))
            return;
        auto* box = qobject_cast<RegisterBox*>(QApplication::activeModalWidget());
        QLabel* label = box->TextLabel();
        if (!QTest::qWaitFor([&] { return !screen.Where(box->winId()).isEmpty(); }, waitMs)) {
            box->close();
            return;
        }
        QTest::qWait(300);  // drawn, and placed by a window manager if one runs
        const QRect room = label->contentsRect();
        const QFontMetrics fm(label->font());
        const QRect whole = fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, label->text());
        r.linesRoom = room.height() / fm.lineSpacing();
        r.linesNeeded = whole.height() / fm.lineSpacing();

        QImage drawn(room.width(), whole.height() + 8, QImage::Format_RGB32);
        drawn.fill(Qt::white);
        {
            QPainter p(&drawn);
            p.setFont(label->font());
            p.setPen(Qt::black);
            p.drawText(QRect(0, 4, room.width(), whole.height()), Qt::TextWordWrap, label->text());
        }
        r.darkWhole = DarkPixels(drawn);
        const QRect onScreen =
            QRect(label->mapTo(box, room.topLeft()), room.size()).translated(screen.Where(box->winId()).topLeft()) &
            screen.Size();
        r.darkShown = DarkPixels(screen.Shows(onScreen));
        r.shown = true;
        box->close();
    });
    QTimer stuck;
    QObject::connect(&stuck, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    stuck.start(3 * waitMs);
    ShowMessageBox(over, text);
    stuck.stop();
    qputenv("TARVO_NONINTERACTIVE", "1");
    return r;
}

// Long texts the register's boxes show at a first start.
inline const char* const kLongBoxTexts[] = {
    "No back office is configured for this register. Add its FTP server to "
    "/home/store/tarvo-register/Tarvo.ini (FtpHost=, FtpUser=, FtpPassword=, and InternetCheckUrl=), or copy this "
    "terminal's files from the back office into /home/store/tarvo-register/Files: 1234567.SET (the settings), "
    "1234567.CSH (the cashiers) and 1234567.PRD (the products) at least, and the managers (.MAN), clients (.CLI), "
    "salespeople (.SAL), categories (.CTG), vendors (.VND), kits (.KTM, .KTD), aliases (.PAX) and label (.LBL) it "
    "has for this terminal; then start the register again.",
    "Error: The Dial up configuration file does not exist.\nThe Internet check had no answer from "
    "http://127.0.0.1:8080/: Couldn't connect to server; and no dial-up is set up (Dial.Set not found). Start the "
    "back office's Internet check or correct InternetCheckUrl in /home/store/tarvo-register/Tarvo.ini.",
};

// Each of kLongBoxTexts in a box over `over` shows every line whole.
inline void ExpectLongTextsShownWhole(XScreen& screen, QWidget* over, int waitMs) {
    for (const char* text : kLongBoxTexts) {
        SCOPED_TRACE(std::string(over ? "over the register: " : "over nothing: ") + text);
        const BoxTextShown r = ShowBoxAndReadItsText(screen, over, text, waitMs);
        ASSERT_TRUE(r.shown);
        EXPECT_GE(r.linesRoom, r.linesNeeded);
        EXPECT_GE(r.darkShown, r.darkWhole * 97 / 100) << "of " << r.linesNeeded << " lines";
    }
}

}  // namespace tarvo::ui
