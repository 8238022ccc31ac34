/*
 * Checks flip transitions by rendering the window into a bitmap at chosen moments of the test
 * environment's clock and reading its pixels. Flip builds a red screen at y 20 over a black
 * window, and flip() adds a blue page to the screen inside an animation block carrying a
 * transition, counting completion callbacks. Row 522 is the screen's vertical centre, 20 + 1004 /
 * 2, where colour and painted width are measured.
 */
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace platform;
using testing_support::TestEnvironment;

namespace {

const QColor kRed(255, 0, 0), kBlue(0, 0, 255), kBlack(0, 0, 0);

// A red screen over a black window; the flip adds a blue page over all of it.
struct Flip {
    TestEnvironment env;
    std::shared_ptr<Window> window = Window::create(Rect(0, 0, 768, 1024));
    std::shared_ptr<View> screen = View::create<View>(Rect(0, 20, 768, 1004));
    std::shared_ptr<View> page = View::create<View>(Rect(0, 0, 768, 1004));
    int stopped = 0;

    Flip() {
        window->setBackgroundColor(Color::black());
        // Components run from 0 to 1, as the tests' kRed and kBlue expectations show.
        screen->setBackgroundColor(Color::fromRGBA(1, 0, 0));
        page->setBackgroundColor(Color::fromRGBA(0, 0, 1));
        window->addSubview(screen);
    }

    void flip(AnimationTransition transition) {
        View::beginAnimations();
        View::setAnimationDuration(0.5);
        // The transition is named before the subview change, so that change is what the flip
        // shows.
        View::setAnimationTransition(transition, screen, true);
        screen->addSubview(page);
        View::setAnimationDidStop([this](bool) { ++stopped; });
        View::commitAnimations();
    }

    QImage frame() {
        // A bitmap the size of the window, at scale 1 and opaque.
        BitmapContext context(window->bounds().size, 1, Opacity::Opaque);
        window->renderFrame(context);
        // copy() takes a deep copy of the pixels, so the image does not depend on the context once
        // it is destroyed.
        return context.qimage().copy();
    }

    // The screen's painted columns on the row through its centre.
    static std::pair<int, int> paintedColumns(const QImage& image) {
        // Both stay -1 if the row is all black.
        int first = -1, last = -1;
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, 522) != kBlack) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        return {first, last};
    }
    // How far up the column the screen reaches.
    static int topOfColumn(const QImage& image, int x) {
        // Returns 522 if nothing above the centre row is painted.
        for (int y = 0; y < 522; ++y) {
            if (image.pixelColor(x, y) != kBlack) {
                return y;
            }
        }
        return 522;
    }
};

struct FlipFixture : ::testing::Test, Flip {};

} // namespace

TEST_F(FlipFixture, TheFlipTurnsTheOldLookEdgeOnThenShowsTheNewOneAndEndsAtHalfASecond) {
    flip(AnimationTransition::FlipFromLeft);
    EXPECT_EQ(screen->subviews().size(), 1u);                // the model changed at once
    EXPECT_EQ(window->hitTest({384, 500}, nullptr), window); // a turning view takes no touches
    struct Moment {
        double at;
        QColor centre;
        bool narrowed;
    };
    const Moment moments[] = {{0.0, kRed, false}, {0.2, kRed, true}, {0.3, kBlue, true}, {0.5, kBlue, false}};
    double last = 0;
    for (const auto& m : moments) {
        SCOPED_TRACE(m.at);
        // The clock advances by the gap to each moment, so moment.at is the time since the flip
        // began.
        env.advance(m.at - last);
        last = m.at;
        QImage image = frame();
        EXPECT_EQ(image.pixelColor(384, 522), m.centre);
        auto [first, lastColumn] = paintedColumns(image);
        // Narrowed means both painted edges sit more than 10 pixels in from the screen's edges.
        EXPECT_EQ(first > 10 && lastColumn < 758, m.narrowed) << first << ".." << lastColumn;
    }
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(window->isAnimating());
    EXPECT_EQ(window->hitTest({384, 500}, nullptr), page);
}

TEST(Flip, TheNamedSideComesForwardAndTheViewIsEdgeOnAtTheMidpoint) {
    struct Case {
        AnimationTransition transition;
        bool leftForward;
    };
    for (const Case c :
         {Case{AnimationTransition::FlipFromLeft, true}, Case{AnimationTransition::FlipFromRight, false}}) {
        Flip f;
        f.flip(c.transition);
        f.env.advance(0.1);
        QImage image = f.frame();
        auto [left, right] = Flip::paintedColumns(image);
        // A smaller top means that edge reaches higher; the 2-pixel offsets keep both samples
        // inside the painted span.
        EXPECT_EQ(Flip::topOfColumn(image, left + 2) < Flip::topOfColumn(image, right - 2), c.leftForward);
        // This lands at 0.249 s, just short of the 0.25 s midpoint, where the view is nearly
        // edge-on.
        f.env.advance(0.149);
        auto [first, last] = Flip::paintedColumns(f.frame());
        EXPECT_LT(last - first, 30);
    }
}

TEST_F(FlipFixture, WithAnimationsOffTheChangeShowsAtOnce) {
    View::setAnimationsEnabled(false);
    flip(AnimationTransition::FlipFromRight);
    // The static setting is restored at once, so later animations run normally.
    View::setAnimationsEnabled(true);
    EXPECT_EQ(frame().pixelColor(20, 522), kBlue);
    env.runUntilIdle();
    // With animations off, the completion callback still runs, though only after pending work is
    // run.
    EXPECT_EQ(stopped, 1);
}
