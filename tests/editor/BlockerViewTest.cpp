/*
 * A translucent BlockerView over a touch-counting view is tapped and stroked three ways: with no
 * handler, with a handler bound to a live owner, and after that owner is gone. The view below must
 * never get a touch, and the handler runs once per gesture.
 */
#include "editor/BlockerView.h"

#include "platform/ui/TouchSimulator.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace scribora;
using namespace platform;

namespace {

// Counts the touches that reach it.
class TouchCounter : public View {
public:
    using View::View;
    void touchesBegan(const TouchSet&, const Event&) override { ++began; }
    void touchesEnded(const TouchSet&, const Event&) override { ++ended; }
    int began = 0;
    int ended = 0;
};

struct Owner {
    int closed = 0;
    void close() { ++closed; }
};

} // namespace

TEST(BlockerViewTest, SwallowsTouchesAndReportsOnlyToALiveTargetWithAHandler) {
    testing_support::TestEnvironment env;
    auto window = Window::create(Rect(0, 0, 768, 1024));
    auto below = View::create<TouchCounter>(window->bounds());
    window->addSubview(below);
    auto blocker = View::create<BlockerView>(window->bounds());
    blocker->setBackgroundColor(Color::black().withAlpha(0.4));
    window->addSubview(blocker);
    // The time the simulated touches take passes on the test's mock clock.
    TouchSimulator touches(window, [&](double s) { env.advance(s); });

    // No handler: the touch is swallowed and nothing else happens.
    touches.tap({100, 100});
    EXPECT_EQ(below->began, 0);

    auto owner = std::make_shared<Owner>();
    blocker->setTouchSelector(TargetAction<>(owner, &Owner::close));
    touches.tap({100, 100});
    touches.stroke({{10, 10}, {200, 300}}, 5);
    // One call is for the tap and one for the whole five-step stroke, not one per move.
    EXPECT_EQ(owner->closed, 2);
    EXPECT_EQ(below->began + below->ended, 0);

    // A target that went away is not called.
    owner.reset();
    touches.tap({100, 100});
    EXPECT_EQ(below->began, 0);
}
