// The end-to-end journeys tap and capture only once the application says
// its screen has settled: a frame painted after the question, with nothing
// animating, no main-loop work due and no redraw owed; the answer tells
// the screen's state.
#include "app/SettleProbe.h"
#include "app/HostWindow.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PendingRedraws.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace platform;

namespace {

struct SettleProbeFixture : ::testing::Test {
    testing_support::TestEnvironment env;
    LogCapture log;
    std::shared_ptr<Window> root = Window::create(Rect(0, 0, 768, 1024));
    std::shared_ptr<View> box = View::create(Rect(10, 10, 100, 100));
    std::unique_ptr<HostWindow> host;
    std::unique_ptr<SettleProbe> probe;
    int fds[2] = {-1, -1};
    std::string state = "screen=library";

    SettleProbeFixture() {
        root->addSubview(box);
        host = std::make_unique<HostWindow>(root, 1);
        host->show();
        EXPECT_EQ(::pipe(fds), 0); // inherited by programs started, until the probe closes it on exec
        probe = std::make_unique<SettleProbe>(*host, fds[0], [this] { return state; });
        env.runUntilIdle(); // the first layout
        frame();            // and the window's first frame, before any question
    }
    ~SettleProbeFixture() override {
        probe.reset();
        ::close(fds[0]);
        ::close(fds[1]);
    }

    // One frame, painted and handed on as the window system's update request has it done.
    void frame() {
        host->update();
        QEvent update(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(host.get(), &update);
    }
    bool answered(const std::string& question) const {
        return log.contains("Screen settled (" + question + ")");
    }
};

TEST_F(SettleProbeFixture, AnsweredOnlyAfterAFramePaintedSinceTheQuestion) {
    probe->ask("1");
    EXPECT_FALSE(answered("1")) << "the frame on the screen may be older than the state";
    frame();
    EXPECT_TRUE(answered("1"));
    frame();
    EXPECT_EQ(log.count("Screen settled"), 1u) << "each question is answered once";
}

TEST_F(SettleProbeFixture, NotWhileAnAnimationRunsOrWorkIsDue) {
    View::animate(0.5, [&] { box->setAlpha(0.2); });
    probe->ask("2");
    frame();
    env.advance(0.3);
    frame();
    EXPECT_FALSE(answered("2")) << "a frame in the middle of an animation";
    env.advance(0.3); // the animation ends
    RunLoop::main().post([] {});
    frame();
    EXPECT_FALSE(answered("2")) << "work posted to the main loop may change the screen";
    env.runUntilIdle();
    frame();
    EXPECT_TRUE(answered("2"));
}

TEST_F(SettleProbeFixture, OneAnswerServesEveryQuestionAskedBeforeItAndTellsTheState) {
    probe->ask("6");
    probe->ask("7"); // before the first is answered
    state = "screen=notebook; page=1/1; overlay=none";
    frame();
    EXPECT_TRUE(log.contains("Screen settled (6): screen=notebook; page=1/1; overlay=none"));
    EXPECT_TRUE(log.contains("Screen settled (7): screen=notebook; page=1/1; overlay=none"));
}

TEST_F(SettleProbeFixture, NotWhileARedrawIsOwedOutsideTheRunLoop) {
    pending_redraws::hold(); // a web page's render on a Qt timer
    probe->ask("8");
    frame();
    EXPECT_FALSE(answered("8"));
    pending_redraws::release();
    frame();
    EXPECT_TRUE(answered("8"));
}

TEST_F(SettleProbeFixture, ItsInputIsClosedOnExec) {
    EXPECT_TRUE(::fcntl(fds[0], F_GETFD) & FD_CLOEXEC) << "a program it starts could read the questions";
}

TEST_F(SettleProbeFixture, NotWhileTheWindowAwaitsItsNextFrame) {
    probe->ask("3");
    box->setBackgroundColor(Color::black());
    env.runUntilIdle();
    EXPECT_TRUE(root->needsDisplay());
    EXPECT_FALSE(SettleProbe::isSettled(*host));
    frame();
    EXPECT_TRUE(answered("3"));
}

TEST_F(SettleProbeFixture, QuestionsComeAsLinesOnItsInput) {
    const std::string lines = "settle 4\nsettle";
    ASSERT_EQ(::write(fds[1], lines.data(), lines.size()), ssize_t(lines.size()));
    // Bounded only against a hang: the pipe is ready at once.
    QElapsedTimer timer;
    timer.start();
    while (!answered("4") && timer.elapsed() < 10000) {
        QCoreApplication::processEvents();
        env.runUntilIdle();
        frame();
    }
    EXPECT_TRUE(answered("4"));
    const std::string rest = " 5\n";
    ASSERT_EQ(::write(fds[1], rest.data(), rest.size()), ssize_t(rest.size()));
    while (!answered("5") && timer.elapsed() < 10000) {
        QCoreApplication::processEvents();
        env.runUntilIdle();
        frame();
    }
    EXPECT_TRUE(answered("5")) << "a question split over two reads";
}

} // namespace
