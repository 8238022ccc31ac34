/*
 * Tests `InfoAlert`, which shows text posted as a "ShowNotification" through the default
 * notification center. Each test builds a 768×1024 window with the alert covering its bounds. The
 * tests follow one message through its fade-in, display, fade-out and end of busy time, and check
 * that text posted meanwhile is dropped. They also check two-line truncation and the font,
 * centring after the window turns, that touches are ignored, and that destroying a showing alert
 * leaves nothing pending.
 */
#include "shell/InfoAlert.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace scribora;
using namespace platform;

namespace {

class InfoAlertTest : public ::testing::Test {
protected:
    InfoAlertTest() {
        window = Window::create(Rect(0, 0, 768, 1024));
        alert = View::create<InfoAlert>(window->bounds());
        window->addSubview(alert);
    }

    void post(const std::string& text) {
        // The text goes in as the notification's object; the alert reads it from there.
        NotificationCenter::defaultCenter().postNotificationName("ShowNotification", text);
    }

    // Members are built before the constructor body runs, so the test clock exists before the
    // window and alert.
    testing_support::TestEnvironment env;
    std::shared_ptr<Window> window;
    std::shared_ptr<InfoAlert> alert;
};

} // namespace

TEST_F(InfoAlertTest, ShowsOneMessageForFourSecondsAndDropsOthersMeanwhile) {
    post("first");
    EXPECT_TRUE(alert->isBusy());
    EXPECT_EQ(alert->label()->text(), "first");
    EXPECT_DOUBLE_EQ(alert->placeholder()->alpha(), 1); // the model value; the screen fades in
    env.advance(0.25);
    // The tolerance of 0.3 accepts a presentation alpha from 0.2 to 0.8 a quarter second into the
    // fade-in.
    EXPECT_NEAR(alert->placeholder()->presentation().alpha, 0.5, 0.3);

    env.advance(0.75);
    post("second"); // 1 s later: dropped
    EXPECT_EQ(alert->label()->text(), "first");

    env.advance(2.49); // 3.49 s: still showing
    EXPECT_DOUBLE_EQ(alert->placeholder()->alpha(), 1);
    // The fade-out starts between 3.49 and 3.51 s, yet the alert stays busy until sometime between
    // 3.99 and 4.1 s.
    env.advance(0.02); // 3.51 s: fading out
    EXPECT_DOUBLE_EQ(alert->placeholder()->alpha(), 0);
    EXPECT_TRUE(alert->isBusy());
    env.advance(0.48); // 3.99 s
    EXPECT_TRUE(alert->isBusy());
    env.advance(0.11); // 4.1 s
    EXPECT_FALSE(alert->isBusy());

    post("third");
    EXPECT_EQ(alert->label()->text(), "third");
    EXPECT_TRUE(alert->isBusy());
}

TEST_F(InfoAlertTest, LongTextIsCutToTwoLines) {
    const std::string text =
        "This message is far too long to fit into the little message box in the middle of the screen, "
        "so the box shows only its first two lines";
    post(text);
    const auto& label = alert->label();
    EXPECT_EQ(label->numberOfLines(), 2);
    // Lays the text out with the label's own font, size and line-break mode, capped at 2 lines; an
    // ellipsis in the last line shows the text was cut.
    auto lines = linesOfText(text, label->font(), label->bounds().size, label->lineBreakMode(), 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines.back().find("\u2026"), std::string::npos);
    EXPECT_EQ(label->font().name(), "Helvetica-Bold");
    EXPECT_DOUBLE_EQ(label->font().pointSize(), 14);
}

TEST_F(InfoAlertTest, StaysCentredAfterARotationAndTakesNoTouches) {
    EXPECT_EQ(alert->placeholder()->center(), (Point{384, 512}));
    // Swapping width and height stands for a rotation; the alert must follow the window and keep
    // its 300×100 box centred.
    window->setFrame(Rect(0, 0, 1024, 768));
    EXPECT_EQ(alert->bounds().size, (Size{1024, 768}));
    EXPECT_EQ(alert->placeholder()->center(), (Point{512, 384}));
    EXPECT_EQ(alert->placeholder()->bounds().size, (Size{300, 100}));
    EXPECT_FALSE(alert->isUserInteractionEnabled());
}

TEST_F(InfoAlertTest, GoingAwayWhileShowingCancelsItsPendingCall) {
    post("bye");
    env.advance(1);
    std::weak_ptr<InfoAlert> weak = alert;
    alert->removeFromSuperview();
    alert.reset();
    // The weak pointer expiring shows that no pending call still holds the alert.
    EXPECT_TRUE(weak.expired());
    // Nothing is asserted here: the test passes if the clock and a later post run without touching
    // the freed alert.
    env.advance(10); // nothing left to call
    post("after");   // and nobody listens any more
}
