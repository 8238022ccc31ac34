#include "tests/e2e/JourneyTest.h"

#include "model/FilesUtils.h"
#include "model/Note.h"
#include "platform/foundation/Folders.h"
#include "tests/e2e/Layout.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <cstdlib>
#include <iostream>

namespace e2e {

void JourneyTest::SetUp() {
    for (const char* tool : {"Xvfb", "xdotool", "xwd"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            GTEST_SKIP() << tool
                         << " is not installed; scripts/install-deps.sh installs Xvfb, xdotool and xwd";
        }
    }
    std::string error;
    ASSERT_TRUE(server_.start(&error, scale_)) << error;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string captures =
        testing_support::buildDir() + "/e2e-captures/" + test->test_suite_name() + "." + test->name();
    QDir().mkpath(QString::fromStdString(captures));
    // "--scale" alone gives the window its pixels, as when a user starts it.
    desktop_ = std::make_unique<XDesktop>(server_.display(), captures, scale_);
}

void JourneyTest::writeFile(const std::string& path, const std::string& text,
                            QFile::Permissions permissions) {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
    file.close();
    file.setPermissions(permissions);
}

void JourneyTest::useFetchingBrowser() {
    // xdg-open hands web addresses to $BROWSER when no desktop claims them.
    const std::string browser = home() + "/browser.sh";
    ASSERT_NO_FATAL_FAILURE(writeFile(browser, "#!/bin/sh\nexec curl -sSL -o /dev/null \"$1\"\n",
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    setAppEnvironment("BROWSER", browser);
}

void JourneyTest::setAppEnvironment(const std::string& name, const std::string& value) {
    const char* before = std::getenv(name.c_str());
    environmentSet_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
    ::setenv(name.c_str(), value.c_str(), 1);
}

bool JourneyTest::settle(int timeoutMs) {
    const std::string question = std::to_string(++settles_);
    if (app_) {
        app_->write("settle " + question + "\n");
        if (app_->waitForAnswer("Screen settled (" + question + ")", timeoutMs)) {
            return true;
        }
    }
    ADD_FAILURE() << "the screen did not settle";
    return false;
}

bool JourneyTest::waitForScreen(const std::string& line, int timeoutMs) {
    return waitFor(line, timeoutMs) && settle(timeoutMs);
}

bool JourneyTest::waitForScreenAll(const std::vector<std::string>& lines, int timeoutMs) {
    return waitForAll(lines, timeoutMs) && settle(timeoutMs);
}

QImage JourneyTest::capture(const std::string& name) {
    [[maybe_unused]] const bool settled = settle();
    return desktop_->capture(name);
}

QImage JourneyTest::captureWhen(const std::string& name, const std::function<bool(const QImage&)>& shows,
                                int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    QImage screen = capture(name);
    while (!screen.isNull() && !shows(screen) && timer.elapsed() < timeoutMs) {
        QThread::msleep(100); // between captures; each one is checked
        screen = capture(name);
    }
    return screen;
}

void JourneyTest::TearDown() {
    for (auto it = environmentSet_.rbegin(); it != environmentSet_.rend(); ++it) {
        if (it->second) {
            ::setenv(it->first.c_str(), it->second->c_str(), 1);
        } else {
            ::unsetenv(it->first.c_str());
        }
    }
    if (HasFailure()) {
        if (app_ && desktop_) {
            desktop_->capture("at-failure");
        }
        if (app_) {
            finishRun();
        }
        std::cout << "---- application log ----\n" << earlierLogs_ << "---- end of log ----\n";
        if (desktop_ && !desktop_->lastCapturePath().empty()) {
            std::cout << "Last capture: " << desktop_->lastCapturePath() << "\n";
        }
    }
    app_.reset();
}

void JourneyTest::launch(const std::vector<std::string>& extraArguments, Guide guide) {
    if (app_) {
        finishRun();
    }
    app_ = std::make_unique<app_test::AppProcess>(home());
    app_->setDisplay(server_.display());
    std::vector<std::string> arguments{"--scale", std::to_string(scale_), "--settle-probe"};
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    ++runs_;
    ASSERT_TRUE(app_->start(arguments)) << "scribora did not start";
    ASSERT_TRUE(desktop_->findWindow(app_->processId())) << "no window";
    ASSERT_TRUE(waitFor("Screen: library"));
    // Until the splash is gone it lies over the library and takes the clicks.
    ASSERT_TRUE(waitForScreen("Splash removed"));
    // A first start shows the welcome guide over the library.
    if (guide == Guide::Close && app_->log().find("Screen: tutorial") != std::string::npos) {
        desktop_->tap(layout::kGuideClose);
        ASSERT_TRUE(waitForScreen("Tutorial closed"));
    }
}

bool JourneyTest::waitFor(const std::string& line, int timeoutMs) {
    if (app_ && app_->waitForNextLine(line, timeoutMs)) {
        return true;
    }
    ADD_FAILURE() << "no log line \"" << line << "\"";
    return false;
}

bool JourneyTest::waitForAll(const std::vector<std::string>& lines, int timeoutMs) {
    if (app_ && app_->waitForNextLines(lines, timeoutMs)) {
        return true;
    }
    std::string all;
    for (const auto& line : lines) {
        all += " \"" + line + "\"";
    }
    ADD_FAILURE() << "not all of the log lines" << all;
    return false;
}

void JourneyTest::quit(int signal) {
    ASSERT_TRUE(app_);
    if (signal == 0) {
        ASSERT_TRUE(desktop_->closeWindow());
    } else {
        app_->sendSignal(signal);
    }
    ASSERT_TRUE(app_->waitForExit(kWaitMs)) << "it did not quit";
    EXPECT_TRUE(app_->exitedNormally());
    EXPECT_EQ(app_->exitCode(), 0);
    finishRun();
}

void JourneyTest::kill() {
    ASSERT_TRUE(app_);
    app_->sendSignal(SIGKILL);
    ASSERT_TRUE(app_->waitForExit(kWaitMs));
    finishRun();
}

void JourneyTest::finishRun() {
    earlierLogs_ += "-- run " + std::to_string(runs_) + " --\n" + app_->log();
    lastRunLines_ = app_->lines();
    app_.reset();
}

void JourneyTest::createNotebook(const std::string& title, bool nextCategory) {
    desktop_->tap(layout::kAddButton);
    ASSERT_TRUE(waitForScreenAll({"Panel: notebook", "Papers listed:"}));
    desktop_->tap(layout::kPanelTitleField);
    ASSERT_TRUE(waitForScreen("Keyboard shown"));
    desktop_->type(title);
    if (nextCategory) {
        desktop_->tap(layout::kPanelNextCategory);
        // Create is refused until the category's papers are listed.
        ASSERT_TRUE(waitForScreen("Papers listed:"));
    }
    desktop_->tap(layout::kPanelCreate);
    ASSERT_TRUE(waitFor("Screen: notebook"));
    ASSERT_TRUE(waitFor("Page shown: 1/1"));
    // The overlay takes the clicks until it has faded out.
    ASSERT_TRUE(waitForScreen("Overlay gone"));
}

void JourneyTest::openNotebook(int position) {
    desktop_->tap(layout::libraryCell(position));
    ASSERT_TRUE(waitFor("Screen: notebook"));
    ASSERT_TRUE(waitFor("Page shown: 1/"));
    ASSERT_TRUE(waitForScreen("Overlay gone"));
}

void JourneyTest::goHome() {
    desktop_->tap(layout::kHomeButton);
    ASSERT_TRUE(waitFor("Screen: library"));
    ASSERT_TRUE(waitForScreen("Overlay gone"));
}

void JourneyTest::drawStroke(QPoint from, QPoint to) {
    const QPoint middle = (from + to) / 2 + QPoint(0, 20);
    desktop_->drag({from + layout::kPageOrigin, middle + layout::kPageOrigin, to + layout::kPageOrigin});
    ASSERT_TRUE(waitForScreen("Stroke ended"));
}

void JourneyTest::typeIntoNewTextBox(QPoint at, const std::string& text) {
    desktop_->tap(layout::kTextTool);
    ASSERT_TRUE(waitForScreen("Выбрали Text"));
    desktop_->tap(at + layout::kPageOrigin);
    ASSERT_TRUE(waitForScreen("Keyboard shown"));
    desktop_->type(text);
    desktop_->tap(layout::kTextDone);
    // The bar and the page slide back down; nothing takes clicks until they are there.
    ASSERT_TRUE(waitForScreenAll({"Keyboard hidden", "Notebook view back in place"}));
}

void JourneyTest::turnToNewPage(int pages) {
    desktop_->tap(layout::kRightArrow);
    const std::string counter = std::to_string(pages) + "/" + std::to_string(pages);
    ASSERT_TRUE(waitForScreen("Page shown: " + counter));
}

std::vector<std::shared_ptr<scribora::Note>> JourneyTest::notebooksOnDisk() const {
    platform::Folders::setHome(home());
    return scribora::FilesUtils::getNotesFromDisk();
}

} // namespace e2e
