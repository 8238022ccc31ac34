#pragma once
// The fixture of the end-to-end journeys: a private X server, a temporary
// home folder, the real `scribora` binary started in it (as often as a
// journey restarts it) and driven with real X input. States are waited for
// by the log lines the application writes, never by sleeping. A line comes
// before the frame that shows its state and before the screen takes touches,
// so a journey then waits for the screen to settle (the application answers
// once such a frame is on the X server and nothing animates) before it
// captures or taps. On failure the logs of every run and the last capture's
// path are printed.

#include "tests/app/AppProcess.h"
#include "tests/e2e/XDesktop.h"
#include "tests/e2e/XvfbServer.h"
#include "tests/support/TestEnvironment.h"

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
    // Waits on the running application for a log line after the last one waited for.
    [[nodiscard]] bool waitFor(const std::string& line, int timeoutMs = kWaitMs);
    // Several states that come in no fixed order.
    [[nodiscard]] bool waitForAll(const std::vector<std::string>& lines, int timeoutMs = kWaitMs);
    // Waits until the screen shows the state the application is in and takes
    // touches: a frame painted after this call is on the X server, and no
    // animation runs and no main-loop work is due. Needed before every tap
    // that follows a change on the screen and before every capture.
    [[nodiscard]] bool settle(int timeoutMs = kWaitMs);
    // A state's line, then the screen settled on it.
    [[nodiscard]] bool waitForScreen(const std::string& line, int timeoutMs = kWaitMs);
    [[nodiscard]] bool waitForScreenAll(const std::vector<std::string>& lines, int timeoutMs = kWaitMs);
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
    void finishRun();

    testing_support::TemporaryFolder home_;
    XvfbServer server_;
    std::unique_ptr<XDesktop> desktop_;
    std::unique_ptr<app_test::AppProcess> app_;
    std::string earlierLogs_;
    std::vector<std::string> lastRunLines_;
    // Each variable set for the application, with the value it had before.
    std::vector<std::pair<std::string, std::optional<std::string>>> environmentSet_;
    int runs_ = 0;
    int settles_ = 0; // questions asked, over every run
    int scale_ = 1;
};

} // namespace e2e
