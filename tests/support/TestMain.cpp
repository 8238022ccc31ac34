// Every test executable runs headless: Qt offscreen, EGL surfaceless; and it
// makes its files owner-only, as the application does.
#include "platform/foundation/PrivateFiles.h"

#include <QGuiApplication>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("EGL_PLATFORM", "surfaceless", 0);
    platform::keepNewFilesPrivate();
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
