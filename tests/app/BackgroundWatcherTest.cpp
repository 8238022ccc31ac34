#include "app/BackgroundWatcher.h"

#include <QCoreApplication>
#include <QRasterWindow>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void processEvents() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

} // namespace

// Minimised or hidden is the background, shown again the foreground; the
// first showing at start is neither, and each change is told once.
TEST(BackgroundWatcherTest, MinimisingOrHidingIsTheBackgroundAndShowingComesBack) {
    QRasterWindow window;
    window.resize(768, 1024);
    std::vector<std::string> told;
    BackgroundWatcher watcher(
        window, [&] { told.push_back("background"); }, [&] { told.push_back("foreground"); });
    window.show();
    processEvents();
    ASSERT_TRUE(window.isExposed());
    EXPECT_TRUE(told.empty());

    window.showMinimized();
    processEvents();
    window.showMinimized();
    processEvents();
    EXPECT_EQ(told, (std::vector<std::string>{"background"}));
    window.showNormal();
    processEvents();
    EXPECT_EQ(told, (std::vector<std::string>{"background", "foreground"}));

    window.hide();
    processEvents();
    window.show();
    processEvents();
    EXPECT_EQ(told, (std::vector<std::string>{"background", "foreground", "background", "foreground"}));
    EXPECT_FALSE(watcher.isInBackground());
}
