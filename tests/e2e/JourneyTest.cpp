/*
 * Fixture for end-to-end journeys that drive the application in a virtual X display. SetUp starts
 * the display server and an XDesktop for input and captures; launch then starts the application,
 * waits for its library screen and records every run's disk syncs. Each input method first settles
 * the screen, asking the application for a numbered settle answer whose state string lands in
 * state_, and then marks the log so that later waitFor calls match only lines written after that
 * input. finishRun gathers each run's log and fails the test if the run synced on its interface
 * thread; TearDown restores environment variables, kills any running application and prints the
 * logs when the test failed.
 */
#include "tests/e2e/JourneyTest.h"

#include "model/FilesUtils.h"
#include "model/Note.h"
#include "platform/foundation/Folders.h"
#include "tests/e2e/Layout.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <iostream>

namespace e2e {

void JourneyTest::SetUp() {
    for (const char* tool : {"Xvfb", "xdotool", "xwd"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            // GTEST_SKIP in SetUp skips the test body, so a machine without these tools skips the
            // journeys instead of failing them.
            GTEST_SKIP() << tool
                         << " is not installed; scripts/install-deps.sh installs Xvfb, xdotool and xwd";
        }
    }
    std::string error;
    ASSERT_TRUE(server_.start(&error, scale_)) << error;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Captures go to a folder per test, named as Suite.Test under the build directory.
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
    // curl follows redirects (-L) and throws the body away, so a sign-in redirect reaches whatever
    // address it names.
    ASSERT_NO_FATAL_FAILURE(writeFile(browser, "#!/bin/sh\nexec curl -sSL -o /dev/null \"$1\"\n",
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Set through setAppEnvironment so that TearDown puts the old value back.
    setAppEnvironment("BROWSER", browser);
}

void JourneyTest::setAppEnvironment(const std::string& name, const std::string& value) {
    const char* before = std::getenv(name.c_str());
    // The earlier value, or its absence, is recorded before overwriting; TearDown walks this list
    // backwards, so a name set twice ends at its first earlier value.
    environmentSet_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
    ::setenv(name.c_str(), value.c_str(), 1);
}

bool JourneyTest::settle(int timeoutMs) {
    // Each question gets a new number, so an answer to an earlier settle cannot satisfy this one;
    // the search also starts at the mark taken before asking.
    const std::string question = std::to_string(++settles_);
    if (app_) {
        const std::size_t from = app_->mark();
        app_->askProbe("settle " + question);
        const std::string answer = "Screen settled (" + question + "): ";
        if (const auto line = app_->waitForLineFrom(from, answer, timeoutMs)) {
            // For "Screen settled (3): screen=notebook; page=1/3; overlay=none", state_ becomes
            // everything after ": ".
            state_ = line->substr(line->find(answer) + answer.size());
            return true;
        }
    }
    // The failure is non-fatal; callers decide whether to stop.
    ADD_FAILURE() << "the screen did not settle";
    return false;
}

namespace {

// "page=1/*" holds of "page=1/3"; any other fact only of itself.
bool stateHas(const std::string& state, const std::string& fact) {
    std::size_t start = 0;
    while (start <= state.size()) {
        const std::size_t end = std::min(state.find("; ", start), state.size());
        const std::string part = state.substr(start, end - start);
        if (part == fact || (!fact.empty() && fact.back() == '*' &&
                             part.compare(0, fact.size() - 1, fact, 0, fact.size() - 1) == 0)) {
            return true;
        }
        start = end + 2;
    }
    return false;
}

} // namespace

bool JourneyTest::waitForState(const std::vector<std::string>& facts, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    const auto holds = [&] {
        return std::all_of(facts.begin(), facts.end(),
                           [&](const auto& fact) { return stateHas(state_, fact); });
    };
    while (true) {
        // At least 1 ms, so a spent budget still gives settle a positive timeout.
        const int left = std::max(1, timeoutMs - int(timer.elapsed()));
        if (!settle(left)) {
            return false;
        }
        if (holds()) {
            return true;
        }
        // The elapsed time is checked only after a settle, so at least one question is always
        // asked.
        if (timer.elapsed() >= timeoutMs) {
            break;
        }
        QThread::msleep(50); // between questions: the state waits on work off the screen
    }
    std::string wanted;
    for (const auto& fact : facts) {
        wanted += " \"" + fact + "\"";
    }
    // Reports every wanted fact together with the last state received.
    ADD_FAILURE() << "the screen never showed" << wanted << "; last: " << state_;
    return false;
}

bool JourneyTest::waitForPage(const std::string& page, int timeoutMs) {
    return waitForState({"screen=notebook", "page=" + page, "overlay=none"}, timeoutMs);
}

bool JourneyTest::waitForLibrary(int timeoutMs) {
    return waitForState({"screen=library", "overlay=none"}, timeoutMs);
}

bool JourneyTest::waitForNoOverlay(int timeoutMs) {
    return waitForState({"overlay=none"}, timeoutMs);
}

// Checks holds before the timer, so a condition already true passes even with a zero timeout;
// nothing is reported on failure.
bool JourneyTest::eventually(const std::function<bool()>& holds, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!holds()) {
        if (timer.elapsed() >= timeoutMs) {
            return false;
        }
        QThread::msleep(50); // polling what another process does
    }
    return true;
}

bool JourneyTest::waitForScreen(const std::string& line, int timeoutMs) {
    // The settle afterwards refreshes state_ and lets the screen finish drawing.
    return waitFor(line, timeoutMs) && settle(timeoutMs);
}

bool JourneyTest::waitForScreenAll(const std::vector<std::string>& lines, int timeoutMs) {
    return waitForAll(lines, timeoutMs) && settle(timeoutMs);
}

// Shared by every input method: an optional settle, then a log mark so that later waits see only
// lines caused by this input. It needs a launched application, because app_ is dereferenced.
void JourneyTest::beforeInput(bool settleFirst) {
    if (settleFirst) {
        [[maybe_unused]] const bool settled = settle(); // a failure is reported there
    }
    mark_ = app_->mark();
}

void JourneyTest::tap(QPoint point) {
    beforeInput(true);
    desktop_->tap(point);
}

void JourneyTest::press(QPoint point) {
    beforeInput(true);
    desktop_->press(point);
}

void JourneyTest::release() {
    // release and showWindow pass false and so do not settle before acting.
    beforeInput(false);
    desktop_->release();
}

void JourneyTest::drag(const std::vector<QPoint>& points, int steps) {
    beforeInput(true);
    desktop_->drag(points, steps);
}

void JourneyTest::drags(const std::vector<std::vector<QPoint>>& strokes, int steps, double pauseSeconds) {
    beforeInput(true);
    desktop_->drags(strokes, steps, pauseSeconds);
}

void JourneyTest::twoFingerTap(QPoint point) {
    beforeInput(true);
    desktop_->twoFingerTap(point);
}

void JourneyTest::dragJoinedByTwoFingerTap(const std::vector<QPoint>& points) {
    beforeInput(true);
    desktop_->dragJoinedByTwoFingerTap(points);
}

void JourneyTest::pinch(QPoint point, int notches) {
    beforeInput(true);
    desktop_->pinch(point, notches);
}

void JourneyTest::type(const std::string& text) {
    beforeInput(true);
    desktop_->type(text);
}

void JourneyTest::key(const std::string& keys) {
    beforeInput(true);
    desktop_->key(keys);
}

bool JourneyTest::hideWindow() {
    beforeInput(true);
    return desktop_->hideWindow();
}

bool JourneyTest::showWindow() {
    beforeInput(false);
    return desktop_->showWindow();
}

QImage JourneyTest::capture(const std::string& name) {
    // Settling first makes the capture show a finished frame; a settle failure has already been
    // reported.
    [[maybe_unused]] const bool settled = settle();
    return desktop_->capture(name);
}

QImage JourneyTest::captureWhen(const std::string& name, const std::function<bool(const QImage&)>& shows,
                                int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    // There is always at least one capture, and the last one is returned even if it never shows
    // what was wanted, so callers check it again; a null image stops the loop.
    QImage screen = capture(name);
    while (!screen.isNull() && !shows(screen) && timer.elapsed() < timeoutMs) {
        QThread::msleep(100); // between captures; each one is checked
        screen = capture(name);
    }
    return screen;
}

void JourneyTest::TearDown() {
    // Reverse order undoes repeated settings of one name correctly.
    for (auto it = environmentSet_.rbegin(); it != environmentSet_.rend(); ++it) {
        if (it->second) {
            ::setenv(it->first.c_str(), it->second->c_str(), 1);
        } else {
            ::unsetenv(it->first.c_str());
        }
    }
    if (app_) {
        if (HasFailure() && desktop_) {
            // The failure capture is taken before the kill, while the window still exists.
            desktop_->capture("at-failure");
        }
        // Ended first, so that its record is whole.
        app_->sendSignal(SIGKILL);
        app_->waitForExit(kWaitMs);
        // finishRun can add its own failure from the sync check, so HasFailure below already
        // counts it, and the last run's log is already part of earlierLogs_.
        finishRun();
    }
    if (HasFailure()) {
        std::cout << "---- application log ----\n" << earlierLogs_ << "---- end of log ----\n";
        if (desktop_ && !desktop_->lastCapturePath().empty()) {
            std::cout << "Last capture: " << desktop_->lastCapturePath() << "\n";
        }
    }
    app_.reset();
}

void JourneyTest::launch(const std::vector<std::string>& extraArguments, Guide guide) {
    if (app_) {
        // An earlier run is finished first, so its log joins earlierLogs_ under its own run
        // number.
        finishRun();
    }
    app_ = std::make_unique<app_test::AppProcess>(home());
    app_->setDisplay(server_.display());
    app_->setSettleProbe(true);
    // Reset to 0 so that waits read the new process's log from its start.
    mark_ = 0;
    std::vector<std::string> arguments{"--scale", std::to_string(scale_)};
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    // Incremented before syncRecordFile is used, so each run records to its own file: the second
    // launch writes run-2.txt.
    ++runs_;
    app_->setSyncRecord(syncRecordFile());
    ASSERT_TRUE(app_->start(arguments)) << "scribora did not start";
    ASSERT_TRUE(desktop_->findWindow(app_->processId())) << "no window";
    // The preload announces itself before the program's main, so well before its window.
    ASSERT_TRUE(sync_record::loadedIn(syncRecord(), app_->processId()))
        << "the sync preload (libscribora_slow_sync.so) did not load in the application"
        << (slowSyncMs() > 0 ? ", so it ran on no slow disk" : "") << " and its syncs are not recorded";
    ASSERT_TRUE(waitFor("Screen: library"));
    // Until the splash is gone it lies over the library and takes the clicks.
    ASSERT_TRUE(waitFor("Splash removed"));
    // Waiting for both log lines and the settled state is needed before the first tap can reach
    // the library.
    ASSERT_TRUE(waitForState({"screen=library"}));
    // A first start shows the welcome guide over the library; it is asked
    // for before the splash goes.
    if (guide == Guide::Close && app_->log().find("Screen: tutorial") != std::string::npos) {
        tap(layout::kGuideClose);
        ASSERT_TRUE(waitForScreen("Tutorial closed"));
    }
}

bool JourneyTest::waitFor(const std::string& line, int timeoutMs) {
    // Only lines after mark_ count; without a running application this fails at once.
    if (app_ && app_->waitForLines(mark_, {line}, timeoutMs)) {
        return true;
    }
    ADD_FAILURE() << "no log line \"" << line << "\"";
    return false;
}

bool JourneyTest::waitForAll(const std::vector<std::string>& lines, int timeoutMs) {
    if (app_ && app_->waitForLines(mark_, lines, timeoutMs)) {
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
    // Marked first, so lines written while quitting are the ones waited for. A signal of 0 closes
    // the window instead of sending a signal.
    mark_ = app_->mark();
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
    // Unlike quit, no normal exit or exit code is expected after SIGKILL.
    app_->sendSignal(SIGKILL);
    ASSERT_TRUE(app_->waitForExit(kWaitMs));
    finishRun();
}

void JourneyTest::finishRun() {
    // Each run's log is appended under a header such as "-- run 2 --".
    earlierLogs_ += "-- run " + std::to_string(runs_) + " --\n" + app_->log();
    lastRunLines_ = app_->lines();
    const std::string onInterfaceThread =
        sync_record::mainThreadSyncs(syncRecord(), app_->processId(), home());
    EXPECT_TRUE(onInterfaceThread.empty()) << "run " << runs_
                                           << " synced on its interface thread, which holds the screen and "
                                              "its touches for as long as the disk takes:\n"
                                           << onInterfaceThread;
    app_.reset();
}

std::string JourneyTest::syncRecordFile() const {
    return syncRecords_.path() + "/run-" + std::to_string(runs_) + ".txt";
}

sync_record::Record JourneyTest::syncRecord() const {
    return sync_record::read(syncRecordFile());
}

int JourneyTest::slowSyncMs() {
    const char* text = std::getenv("SCRIBORA_SLOW_SYNC_MS");
    // Unset gives 0, and atoi gives 0 for text that is not a number; negatives clamp to 0, so "-5"
    // gives 0 and "40" gives 40.
    return text ? std::max(0, std::atoi(text)) : 0;
}

void JourneyTest::createNotebook(const std::string& title, bool nextCategory) {
    tap(layout::kAddButton);
    ASSERT_TRUE(waitForScreenAll({"Panel: notebook", "Papers listed:"}));
    tap(layout::kPanelTitleField);
    ASSERT_TRUE(waitForScreen("Keyboard shown"));
    type(title);
    // Moves exactly one category on before creating.
    if (nextCategory) {
        tap(layout::kPanelNextCategory);
        // Create is refused until the category's papers are listed.
        ASSERT_TRUE(waitForScreen("Papers listed:"));
    }
    tap(layout::kPanelCreate);
    // The new notebook opens on its first page once it is stored; the
    // overlay takes the clicks until it has faded out.
    ASSERT_TRUE(waitForPage("1/1"));
}

void JourneyTest::openNotebook(int position) {
    tap(layout::libraryCell(position));
    ASSERT_TRUE(waitForPage("1/*"));
}

void JourneyTest::goHome() {
    tap(layout::kHomeButton);
    ASSERT_TRUE(waitForLibrary());
}

void JourneyTest::drawStroke(QPoint from, QPoint to) {
    // The middle point sits 20 px below the straight line, so the stroke bends; from (100,100) to
    // (300,100) passes (200,120). All points are page-relative and are shifted by kPageOrigin.
    const QPoint middle = (from + to) / 2 + QPoint(0, 20);
    drag({from + layout::kPageOrigin, middle + layout::kPageOrigin, to + layout::kPageOrigin});
    ASSERT_TRUE(waitForScreen("Stroke ended"));
}

void JourneyTest::typeIntoNewTextBox(QPoint at, const std::string& text) {
    tap(layout::kTextTool);
    ASSERT_TRUE(waitForScreen("Выбрали Text"));
    // at is page-relative, like drawStroke's points.
    tap(at + layout::kPageOrigin);
    ASSERT_TRUE(waitForScreen("Keyboard shown"));
    type(text);
    tap(layout::kTextDone);
    // The bar and the page slide back down; nothing takes clicks until they are there.
    ASSERT_TRUE(waitForScreenAll({"Keyboard hidden", "Notebook view back in place"}));
}

void JourneyTest::turnToNewPage(int pages) {
    // The arrows wait while the drawing's undo snapshot is written.
    ASSERT_TRUE(waitForState({"turn=on"}));
    tap(layout::kRightArrow);
    // With pages = 3 the counter awaited is "3/3", the new last page.
    const std::string counter = std::to_string(pages) + "/" + std::to_string(pages);
    ASSERT_TRUE(waitForPage(counter));
}

std::vector<std::shared_ptr<scribora::Note>> JourneyTest::notebooksOnDisk() const {
    // Folders is pointed at this test's home before the notes are read from disk.
    platform::Folders::setHome(home());
    return scribora::FilesUtils::getNotesFromDisk();
}

} // namespace e2e
