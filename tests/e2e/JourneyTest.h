#pragma once
// The fixture of the end-to-end journeys: a private X server, a temporary
// home folder, the real `scribora` binary started in it (as often as a
// journey restarts it) and driven with real X input. States are waited for,
// never slept for: the screen's own state as the settle probe reports it
// (the notebook's page, the library, no overlay), or the lines the
// application writes after the journey's last action, in any order. Every
// action waits for the screen to settle first (the application answers once
// the input before it has been handled, a frame of its state is on the X
// server and nothing animates). On failure the logs of every run and the
// last capture's path are printed.
// Every run takes the sync preload (tests/tools/SlowSync.c): a run it did
// not load in fails, and so does a run that synced on its interface thread,
// naming each call and file.

#include "tests/app/AppProcess.h"
#include "tests/e2e/XDesktop.h"
#include "tests/e2e/XvfbServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/tools/SyncRecord.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPoint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace scribora {
class Note;
}

namespace e2e {

class JourneyTest : public ::testing::Test {
protected:
    static constexpr int kWaitMs = 30000;

    // `scale`: the application and the screen at 1 or 2 pixels a point.
    explicit JourneyTest(int scale = 1) : scale_(scale) {}

    void SetUp() override;
    void TearDown() override;

    // Whether a first start's welcome guide is closed at once or left to the journey.
    enum class Guide { Close, Keep };
    // Starts the application (a new process) and waits for its library and
    // its window. Fails the test when either does not come.
    void launch(const std::vector<std::string>& extraArguments = {}, Guide guide = Guide::Close);

    // Input. Each action first waits for the screen to settle (so it lands on
    // what the screen shows, after every input before it has been handled),
    // then marks the log: the waits below look for lines after that mark.
    void tap(QPoint point);
    // A press held until release(); the release takes no settle, as the
    // finger is still down while the screen answers the hold.
    void press(QPoint point);
    void release();
    void drag(const std::vector<QPoint>& points, int steps = 12);
    // Strokes in a row at a hand's pace, with no settle between them (see XDesktop::drags).
    void drags(const std::vector<std::vector<QPoint>>& strokes, int steps, double pauseSeconds);
    void twoFingerTap(QPoint point);
    void dragJoinedByTwoFingerTap(const std::vector<QPoint>& points);
    void pinch(QPoint point, int notches);
    void type(const std::string& text);
    void key(const std::string& keys);
    // Takes the window off the screen and puts it back (no settle: a hidden
    // window paints no frame).
    bool hideWindow();
    bool showWindow();

    // Waits for a log line after the last action's mark.
    [[nodiscard]] bool waitFor(const std::string& line, int timeoutMs = kWaitMs);
    // Lines that come in no fixed order, each in a line of its own.
    [[nodiscard]] bool waitForAll(const std::vector<std::string>& lines, int timeoutMs = kWaitMs);
    // Waits until the screen shows the state the application is in and takes
    // touches: every input sent has been handled, a frame painted after this
    // call is on the X server, and nothing animates, no main-loop work is
    // due and no redraw is owed. Before every capture.
    [[nodiscard]] bool settle(int timeoutMs = kWaitMs);
    // What the last settle said the screen shows: "screen=…; page=…; overlay=…".
    const std::string& screenState() const { return state_; }
    // Settles until the screen's state has every one of `facts`
    // ("screen=notebook", "page=1/1", "page=1/*", "overlay=none").
    [[nodiscard]] bool waitForState(const std::vector<std::string>& facts, int timeoutMs = kWaitMs);
    // Page `page` ("2/3", or "1/*" for any count) of a notebook, shown and
    // taking touches, with no overlay over it.
    [[nodiscard]] bool waitForPage(const std::string& page, int timeoutMs = kWaitMs);
    // The library, with no overlay over it.
    [[nodiscard]] bool waitForLibrary(int timeoutMs = kWaitMs);
    // No progress overlay on the screen.
    [[nodiscard]] bool waitForNoOverlay(int timeoutMs = kWaitMs);
    // A state's line, then the screen settled on it.
    [[nodiscard]] bool waitForScreen(const std::string& line, int timeoutMs = kWaitMs);
    [[nodiscard]] bool waitForScreenAll(const std::vector<std::string>& lines, int timeoutMs = kWaitMs);
    // Polls `holds` (what a test server received, a file written) until it
    // holds or the time is up.
    [[nodiscard]] static bool eventually(const std::function<bool()>& holds, int timeoutMs = kWaitMs);
    // The milliseconds each sync waits on this run's slow disk (SCRIBORA_SLOW_SYNC_MS), or 0.
    static int slowSyncMs();
    // The syncs of the running (or last) run so far.
    sync_record::Record syncRecord() const;
    // Ends it with `signal` (or the window's close when 0) and waits for the exit.
    void quit(int signal);
    // Kills it outright; the next launch starts afresh.
    void kill();
    app_test::AppProcess& app() { return *app_; }
    // The log of the run that ended last.
    const std::vector<std::string>& lastRunLines() const { return lastRunLines_; }
    // The logs of every run that has ended.
    const std::string& endedRunsLog() const { return earlierLogs_; }
    XDesktop& desktop() { return *desktop_; }
    const std::string& home() const { return home_.path(); }

    // Steps a user takes, each waiting for the state it leads to.
    void createNotebook(const std::string& title, bool nextCategory);
    void openNotebook(int position);
    void goHome();
    // Page coordinates; the drag bends through 20 points below the middle.
    void drawStroke(QPoint from, QPoint to);
    void typeIntoNewTextBox(QPoint at, const std::string& text);
    void turnToNewPage(int pages);

    // Writes a file with these permissions (settings.json, scripts).
    static void writeFile(const std::string& path, const std::string& text, QFile::Permissions permissions);
    // Sets a variable of the application's environment for its next starts;
    // put back when the test ends.
    void setAppEnvironment(const std::string& name, const std::string& value);
    // The settled screen (a failure when it does not settle), also written as `name`.png.
    QImage capture(const std::string& name);
    // Captures the settled screen until `shows` holds of a capture or the
    // time is up; the last capture. For what comes to the screen after the
    // state's own frame (pictures decoded and web pages drawn on other threads).
    QImage captureWhen(const std::string& name, const std::function<bool(const QImage&)>& shows,
                       int timeoutMs = kWaitMs);
    // Makes xdg-open hand web addresses to a script in the home that fetches
    // them as a browser would, following redirects (into the application's
    // loopback listener); undone when the test ends.
    void useFetchingBrowser();

    // The notebooks on disk, read the way the application reads them.
    std::vector<std::shared_ptr<scribora::Note>> notebooksOnDisk() const;

private:
    // Keeps the run's log and fails the test when it synced on its interface thread.
    void finishRun();
    std::string syncRecordFile() const;
    // Settles (when asked) and marks the log before an input.
    void beforeInput(bool settleFirst);

    testing_support::TemporaryFolder home_;
    testing_support::TemporaryFolder syncRecords_; // one file a run
    XvfbServer server_;
    std::unique_ptr<XDesktop> desktop_;
    std::unique_ptr<app_test::AppProcess> app_;
    std::string earlierLogs_;
    std::vector<std::string> lastRunLines_;
    // Each variable set for the application, with the value it had before.
    std::vector<std::pair<std::string, std::optional<std::string>>> environmentSet_;
    int runs_ = 0;
    int settles_ = 0;      // questions asked, over every run
    std::size_t mark_ = 0; // the log's length at the last action
    std::string state_;
    int scale_ = 1;
};

} // namespace e2e
