// A register runs all day: painting its keys again and again (every sale
// repaints them) must not leave memory behind. Measured as the process's
// resident memory, read from /proc, on the demo store's real window.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QApplication>
#include <QPushButton>
#include <QStyle>
#include <fstream>
#include <vector>

#include "demo_window.h"

namespace tarvo::ui {
namespace {

// The process's resident memory in bytes.
long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

class KeyPaintMemoryTest : public DemoWindowTest {
protected:
    std::vector<QPushButton*> ShownKeys() {
        std::vector<QPushButton*> keys;
        for (QPushButton* key : window->findChildren<QPushButton*>())
            if (key->isVisible()) keys.push_back(key);
        return keys;
    }
    // Every shown key painted `times` times, disabled and enabled in turn
    // as the register's pages and waits switch them.
    void PaintKeys(const std::vector<QPushButton*>& keys, int times) {
        for (int i = 0; i < times; ++i) {
            for (QPushButton* key : keys) {
                key->setEnabled(!key->isEnabled());
                key->repaint();
            }
            QApplication::processEvents();
        }
    }
};

TEST_F(KeyPaintMemoryTest, PaintingTheKeysThousandsOfTimesKeepsMemoryFlat) {
    // The program draws in this style (the style caches its drawings).
    QApplication::setStyle("Fusion");
    LogIn();
    const std::vector<QPushButton*> keys = ShownKeys();
    ASSERT_GE(keys.size(), 40u);
    // Caches and pools filled once, as by the first sales of the day.
    PaintKeys(keys, 200);
    const long before = ResidentBytes();
    PaintKeys(keys, 1000);
    const long grown = ResidentBytes() - before;
    RecordProperty("resident_growth_kB", static_cast<int>(grown / 1024));
    // 1,000 paints of every key: a cache entry left by each paint is many
    // megabytes; a flat window stays within allocator noise.
    EXPECT_LT(grown, 2L * 1024 * 1024) << keys.size() << " keys painted 1,000 times grew resident memory by "
                                       << grown / 1024 << " kB";
}

}  // namespace
}  // namespace tarvo::ui
