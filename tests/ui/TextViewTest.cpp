/*
 * Checks a multi-line text view: caret movement and selection by keys, editing keys, clipboard
 * shortcuts through Qt's system clipboard, tap and drag selection, caret geometry, content size,
 * alignment, content inset, caret blinking and scrolling to the caret. The fixture places a 400 by
 * 200 view at (100, 100) in a key window with 20-point Helvetica. Its key helpers build key events
 * and send them through the window, which delivers them to the first responder. Most tests make
 * the view first responder before sending keys or text, because key and text events reach only the
 * first responder.
 */
#include "platform/ui/TextView.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TouchSimulator.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/UiTestSupport.h"

#include <QClipboard>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <gtest/gtest.h>

using namespace platform;
using testing_support::TestEnvironment;

namespace {

// Appends each delegate callback's name to calls; allowBegin lets a test refuse editing.
struct Recorder : TextViewDelegate {
    std::vector<std::string> calls;
    bool allowBegin = true;
    bool textViewShouldBeginEditing(TextView&) override {
        calls.push_back("shouldBegin");
        return allowBegin;
    }
    void textViewDidBeginEditing(TextView&) override { calls.push_back("didBegin"); }
    void textViewDidChange(TextView&) override { calls.push_back("didChange"); }
    void textViewDidChangeSelection(TextView&) override { calls.push_back("didChangeSelection"); }
    void textViewDidEndEditing(TextView&) override { calls.push_back("didEnd"); }
};

struct TextViewFixture : ::testing::Test {
    TestEnvironment env;
    std::shared_ptr<Window> window = Window::create(Rect(0, 0, 768, 1024));
    std::shared_ptr<TextView> view = View::create<TextView>(Rect(100, 100, 400, 200));
    TouchSimulator fingers{window, [this](double s) { env.advance(s); }};

    TextViewFixture() {
        window->makeKeyAndVisible();
        window->addSubview(view);
        view->setFont(Font("Helvetica", 20));
    }

    // Wraps code, modifiers and text into one key event and sends it through the window; ctrl
    // sends a single Control-modified letter for the c, x, v and a shortcuts.
    void key(KeyCode code, unsigned modifiers = KeyModifierNone, std::string text = {}) {
        window->dispatchKey({code, modifiers, std::move(text)});
    }
    void ctrl(char letter) { key(KeyCode::Character, KeyModifierControl, std::string(1, letter)); }
};

} // namespace

// QFontInfo reports the family Qt actually resolved for the font. Comparing it with the family the
// Font claims catches a name that Qt quietly replaced.
TEST(FontResolution, NamedFontsResolveToInstalledFamilies) {
    // Qt draws empty boxes when a family is missing, silently.
    for (const char* name : {"Helvetica", "HelveticaNeue", "MarkerFelt-Wide", "Georgia"}) {
        const Font font(name, 20);
        EXPECT_EQ(QFontInfo(font.qfont()).family().toStdString(), font.face().family) << name;
    }
}

TEST_F(TextViewFixture, KeysMoveTheCaretAndShiftExtendsTheSelection) {
    struct Case {
        TextRange start;
        std::vector<std::pair<KeyCode, unsigned>> keys;
        TextRange expected;
    };
    const unsigned shift = KeyModifierShift, none = KeyModifierNone;
    const Case cases[] = {
        {{5, 0}, {{KeyCode::Left, none}}, {4, 0}},
        {{5, 0}, {{KeyCode::Left, shift}, {KeyCode::Left, shift}}, {3, 2}},
        {{5, 0}, {{KeyCode::Right, shift}, {KeyCode::Right, shift}, {KeyCode::Right, shift}}, {5, 3}},
        {{3, 2}, {{KeyCode::Left, none}}, {3, 0}}, // a selection collapses to its near edge
        {{3, 2}, {{KeyCode::Right, none}}, {5, 0}},
        {{5, 0}, {{KeyCode::Home, none}}, {0, 0}},
        {{5, 0}, {{KeyCode::End, shift}}, {5, 6}}, // to the end of the line, not the text
        {{5, 0}, {{KeyCode::End, KeyModifierControl}}, {23, 0}},
        {{2, 0}, {{KeyCode::Down, none}, {KeyCode::Up, none}}, {2, 0}},
        {{20, 0}, {{KeyCode::Up, shift}}, {8, 12}},
        {{0, 0}, {{KeyCode::Left, none}}, {0, 0}}, // nothing before the start
    };
    for (const auto& c : cases) {
        // Text and selection are reset for every case, so each case starts from the same state.
        view->setText("hello world\nsecond line");
        ASSERT_TRUE(view->becomeFirstResponder());
        view->setSelectedRange(c.start);
        for (auto [code, modifiers] : c.keys) {
            key(code, modifiers);
        }
        // Streaming the start range into the failure message identifies which case failed.
        EXPECT_EQ(view->selectedRange(), c.expected) << c.start.location << "+" << c.start.length;
    }
}

TEST_F(TextViewFixture, TypingAndDeletingKeysEditAtTheCaret) {
    ASSERT_TRUE(view->becomeFirstResponder());
    for (const char* s : {"a", "b", "c"}) {
        key(KeyCode::Character, KeyModifierNone, s);
    }
    // Trace: "abc" with the caret at 3; Left puts it at 2; Backspace removes 'b', giving "ac" at
    // 1; Return gives "a\nc" at 2; Delete removes the 'c' after the caret; Tab gives "a\n\t" at 3.
    key(KeyCode::Left);
    key(KeyCode::Backspace);
    key(KeyCode::Return);
    key(KeyCode::Delete);
    key(KeyCode::Tab);
    EXPECT_EQ(view->text(), "a\n\t");
    EXPECT_EQ(view->selectedRange(), (TextRange{3, 0}));
    // A control character is not text.
    EXPECT_FALSE(window->dispatchKey({KeyCode::Character, KeyModifierNone, "\x01"}));
    // Unlike the control character, the text event is accepted and inserted at the caret.
    EXPECT_TRUE(window->dispatchText("ü"));
    EXPECT_EQ(view->text(), "a\n\tü");
}

TEST_F(TextViewFixture, EditActionsGoThroughTheSystemClipboard) {
    view->setText("one two");
    ASSERT_TRUE(view->becomeFirstResponder());
    // {4, 3} selects "two" in "one two".
    view->setSelectedRange({4, 3});
    ctrl('c');
    EXPECT_EQ(Pasteboard::generalPasteboard().string(), "two");
    ctrl('x');
    EXPECT_EQ(view->text(), "one ");
    // After the cut the text is "one " with the caret at 4. Home moves it to 0, so the paste
    // prepends "two", giving "twoone ".
    key(KeyCode::Home);
    ctrl('v');
    EXPECT_EQ(view->text(), "twoone ");
    ctrl('a');
    EXPECT_EQ(view->selectedRange(), (TextRange{0, 7}));

    // Whatever is not text on the clipboard is ignored.
    auto* data = new QMimeData;
    // The data holds only an image, so the pasteboard has no string, paste is not offered, and the
    // text stays the same.
    data->setImageData(QImage(4, 4, QImage::Format_ARGB32));
    QGuiApplication::clipboard()->setMimeData(data);
    EXPECT_FALSE(Pasteboard::generalPasteboard().string());
    EXPECT_FALSE(view->canPerformAction("paste:", nullptr));
    ctrl('v');
    EXPECT_EQ(view->text(), "twoone ");

    // A view that cannot be edited still copies, but never cuts or pastes.
    view->setEditable(false);
    // Only cut is checked here.
    EXPECT_FALSE(view->canPerformAction("cut:", nullptr));
}

TEST_F(TextViewFixture, TapPlacesTheCaretAndADragSelects) {
    auto recorder = std::make_shared<Recorder>();
    view->setDelegate(recorder);
    view->setText("alpha beta gamma");
    // Caret rects are in the view's coordinates. The view sits untransformed at (100, 100) in the
    // window, so adding 100 gives window coordinates. Position 6 is the start of "beta", since
    // "alpha " has six characters. Tapping one point right of it should snap to 6.
    const double y = 100 + view->caretRectForPosition(0).midY();
    const double xOfBeta = 100 + view->caretRectForPosition(6).midX();
    fingers.tap({xOfBeta + 1, y});
    EXPECT_TRUE(view->isFirstResponder());
    EXPECT_EQ(view->selectedRange(), (TextRange{6, 0}));
    EXPECT_EQ(recorder->calls.front(), "shouldBegin");
    EXPECT_EQ(recorder->calls.at(1), "didBegin");

    // Position 11 is the start of "gamma". Dragging from just after 6 to just before 11 selects
    // {6, 5}, which is "beta ".
    const double xOfGamma = 100 + view->caretRectForPosition(11).midX();
    fingers.drag({xOfBeta + 1, y}, {xOfGamma - 1, y});
    EXPECT_EQ(view->selectedRange(), (TextRange{6, 5}));

    recorder->calls.clear();
    // Replacing "beta " with "x" notifies the delegate of the selection change before the text
    // change.
    window->dispatchText("x"); // replaces the selection
    EXPECT_EQ(view->text(), "alpha xgamma");
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"didChangeSelection", "didChange"}));

    view->resignFirstResponder();
    EXPECT_EQ(recorder->calls.back(), "didEnd");
}

TEST_F(TextViewFixture, DelegateVetoKeepsTheViewFromEditing) {
    auto recorder = std::make_shared<Recorder>();
    recorder->allowBegin = false;
    view->setDelegate(recorder);
    fingers.tap({200, 150});
    EXPECT_FALSE(view->isFirstResponder());
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"shouldBegin"}));
    EXPECT_EQ(window->keyboard(), nullptr);
}

TEST_F(TextViewFixture, CaretRectAndContentSizeFollowTheLines) {
    const double line = view->caretRectForPosition(0).size.height;
    EXPECT_NEAR(line, Font("Helvetica", 20).lineHeight(), 1);
    // The first caret's top sits exactly at the container inset's top.
    EXPECT_EQ(view->caretRectForPosition(0).minY(), TextView::kTextContainerInset.top);

    std::vector<Size> sizes;
    // Records the content size each time the observer is called.
    view->setContentSizeObserver([&](TextView& v) { sizes.push_back(v.contentSize()); });
    ASSERT_TRUE(view->becomeFirstResponder());
    window->dispatchText("first");
    key(KeyCode::Return);
    window->dispatchText("second");
    const Rect caret = view->caretRectForPosition(view->selectedRange().location);
    // The height of the text up to the caret: two lines.
    EXPECT_NEAR(caret.maxY() - TextView::kTextContainerInset.top, 2 * line, 1);
    ASSERT_EQ(sizes.size(), 1u); // grew once, at the line break
    EXPECT_NEAR(sizes[0].height, 2 * line + 16, 1);
    // At the view's own width, sizeThatFits gives the same height as the content size.
    EXPECT_EQ(view->sizeThatFits({400, 0}).height, view->contentSize().height);

    // Wrapping: a narrower width needs more lines.
    view->setText(std::string(200, 'x'));
    // 200 'x's wrap into more lines at width 100 than at width 400.
    EXPECT_GT(view->sizeThatFits({100, 0}).height, view->sizeThatFits({400, 0}).height);
}

TEST_F(TextViewFixture, AViewWithNoSizeLaysOutAParagraphPerLine) {
    // The view is created without a frame, so it has no width to wrap to.
    auto empty = View::create<TextView>();
    empty->setFont(Font("Helvetica", 20));
    empty->setText(std::string(5000, 'x') + "\n" + std::string(5000, 'y'));
    // Two lines, not one per character.
    EXPECT_NEAR(empty->contentSize().height, 2 * Font("Helvetica", 20).lineHeight() + 16, 2);
    EXPECT_NEAR(empty->sizeThatFits({0, 0}).height, empty->contentSize().height, 1);
}

TEST_F(TextViewFixture, AlignmentPlacesTheCaretOfAShortLine) {
    view->setText("abc");
    const double left = view->caretRectForPosition(0).minX();
    view->setTextAlignment(TextAlignment::Right);
    const double right = view->caretRectForPosition(3).maxX();
    EXPECT_LT(left, 10);
    // With right alignment, the caret after "abc" ends near the view's width (400) minus the
    // container's right inset.
    EXPECT_NEAR(right, 400 - TextView::kTextContainerInset.right, 2);
    view->setTextAlignment(TextAlignment::Center);
    const Rect a = view->caretRectForPosition(0), b = view->caretRectForPosition(3);
    // With centre alignment, the midpoint of the carets at 0 and 3 lies near 200, half the view's
    // width.
    EXPECT_NEAR((a.midX() + b.midX()) / 2, 200, 2);
}

TEST_F(TextViewFixture, ContentInsetMovesTheRestOffset) {
    // A negative top and left inset of 8 gives a rest offset of (8, 8). Restoring the default
    // inset returns the offset to (0, 0).
    view->setContentInset({-8, -8, 0, 0});
    EXPECT_EQ(view->contentOffset(), (Point{8, 8}));
    view->setContentInset({});
    EXPECT_EQ(view->contentOffset(), (Point{0, 0}));
}

TEST_F(TextViewFixture, TheCaretBlinksOnTheRunLoopClock) {
    ASSERT_TRUE(view->becomeFirstResponder());
    window->dispatchText("x");
    const Rect caret = view->caretRectForPosition(1);
    // The blink is measured from the moment the text was typed.
    const double typed = env.now();
    auto caretShows = [&](double at) {
        // env.advance takes a delta, so this moves the clock to typed + at. The calls below pass
        // increasing times, so each delta is positive.
        env.advance(typed + at - env.now());
        BitmapContext context(window->bounds().size, 1, Opacity::Opaque);
        window->renderFrame(context);
        // The sample point is the caret's centre moved into window coordinates by the view's
        // origin; a caret-coloured pixel there means the caret is drawn.
        const QColor pixel = context.qimage().pixelColor(int(100 + caret.midX()), int(100 + caret.midY()));
        return pixel.blue() > 200 && pixel.red() < 150;
    };
    // The caret is visible at 0.2 s, hidden at 0.7 s and visible again at 1.2 s after typing.
    EXPECT_TRUE(caretShows(0.2));
    EXPECT_FALSE(caretShows(0.7));
    EXPECT_TRUE(caretShows(1.2));
}

TEST_F(TextViewFixture, TypingKeepsTheCaretInViewOnlyWithScrollingOn) {
    // Each pass resets the text and the offset, so the second pass does not inherit the first
    // pass's scrolling.
    for (bool scrolls : {true, false}) {
        view->setText("");
        view->setContentOffset({0, 0});
        view->setScrollEnabled(scrolls);
        ASSERT_TRUE(view->becomeFirstResponder());
        // Twenty lines ending in Return put the caret on a twenty-first line, well below the
        // view's 200-point height.
        for (int i = 0; i < 20; ++i) {
            window->dispatchText("line");
            key(KeyCode::Return);
        }
        const Rect caret = view->caretRectForPosition(view->selectedRange().location);
        if (scrolls) {
            EXPECT_GT(view->contentOffset().y, 0);
            // The bounds origin follows the content offset, so this checks that the caret's bottom
            // is within the visible area.
            EXPECT_LE(caret.maxY(), view->bounds().maxY());
        } else {
            EXPECT_EQ(view->contentOffset(), (Point{0, 0}));
        }
        // The content size grows whether scrolling is on or off.
        EXPECT_GT(view->contentSize().height, 20 * caret.size.height);
    }
}
