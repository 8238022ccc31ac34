// Text boxes on a page: placing, focus and editing, typing with the
// computer's keys, growth, moving and resizing, the carried-over settings,
// removal of empty boxes, zoom refusal and rebuilding from the page.

#include "tests/editor/PageViewTestSupport.h"

#include "editor/TextBox.h"
#include "editor/TextBoxInstrumentsPanel.h"
#include "editor/TextLayer.h"
#include "model/Page.h"
#include "model/StoreElement.h"
#include "model/TextBoxConfiguration.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/StatusBarOverlay.h"

using namespace scribora;
using editor_test::PageViewTest;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// Each test starts with a fresh default text-box configuration, a new page view and the text tool
// selected. The destructor resets the configuration and clears the editing box because both live
// in the shared ToolsManager singleton, which would otherwise carry state into the next test.
class TextLayerTest : public PageViewTest {
protected:
    TextLayerTest() {
        ToolsManager::sharedToolsManager().prepareNewTextBoxConfiguration();
        makePageView();
        ToolsManager::sharedToolsManager().setSelectedToolType(ToolTypeText);
        settle();
    }
    ~TextLayerTest() override {
        ToolsManager::sharedToolsManager().prepareNewTextBoxConfiguration();
        ToolsManager::sharedToolsManager().setEditingTextBox(nullptr);
    }
    std::shared_ptr<TextLayer> layer() const {
        // static_pointer_cast does no check, so this relies on the page view's text layer really
        // being a TextLayer.
        return std::static_pointer_cast<TextLayer>(pageView->textLayer());
    }
    std::shared_ptr<TextBox> box(std::size_t i) const {
        // at() throws std::out_of_range for an index past the end, so a box that was never placed
        // fails the test instead of reading past the vector.
        return std::static_pointer_cast<TextBox>(layer()->boxes().at(i));
    }
    std::vector<std::shared_ptr<StoreElement>> texts() const {
        // This reads the page's store elements, not the views, so a test can check that the model
        // follows what the layer shows.
        return editor_test::elementsOfType(*note->currentPage(), StoreElement::TextBox);
    }
    // A box placed at the point with the text typed on the computer's keyboard.
    std::shared_ptr<TextBox> write(Point at, const std::string& text) {
        tap(at);
        window->dispatchText(text);
        // The last box in the layer is the newly placed one only if the tap created a box; a tap
        // that only focused an existing box would return some other box.
        return box(layer()->boxes().size() - 1);
    }
};

// The first tap places a box at the tapped point with a default 400 × 200 size, and that box is
// focused, editing, shown with the keyboard and registered as the editing box. Its store element
// exists at once with empty text, so the page no longer counts as clear even before anything is
// typed.
TEST_F(TextLayerTest, ATapPlacesAFocusedEditingBoxAndItsElementAtOnce) {
    // The recorder counts only posts made after it is created, so only this test's taps count.
    editor_test::NotificationRecorder recorder({"ChangeCursorPosition"});
    tap({100, 100});
    ASSERT_EQ(layer()->boxes().size(), 1u);
    auto placed = box(0);
    EXPECT_EQ(placed->frame(), Rect(100, 100, 400, 200));
    EXPECT_TRUE(placed->isFocuseEnabled());
    EXPECT_TRUE(placed->isEditing());
    ASSERT_TRUE(window->keyboard());
    EXPECT_TRUE(window->keyboard()->isVisible());
    EXPECT_EQ(placed->textView()->inputAccessoryView(), placed->getInstrumentPanel());
    EXPECT_EQ(ToolsManager::sharedToolsManager().editingTextBox(), placed);
    EXPECT_GE(recorder.count("ChangeCursorPosition"), 1u);
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0]->textBoxConfiguration()->textValue(), std::string());
    EXPECT_FALSE(note->currentPage()->clearPage());

    window->dispatchText("Hello");
    EXPECT_EQ(texts()[0]->textBoxConfiguration()->textValue(), std::string("Hello"));

    // Near the corner: slid inside the page in 0.2 s.
    tap({600, 500}); // ends the focus only
    tap({700, 900});
    auto corner = box(1);
    // The box tapped at (700, 900) would run off the page. It lands at 768 − 400 = 368 and 960 −
    // 200 = 760, the 768 × 960 page that the sizeChecked cases below also use.
    EXPECT_EQ(corner->frame(), Rect(368, 760, 400, 200));
    EXPECT_TRUE(corner->hasAnimations());
    // Advancing 0.25 s, past the 0.2 s slide, ends the animation, and the element then holds the
    // final frame.
    env.advance(0.25);
    EXPECT_FALSE(corner->hasAnimations());
    EXPECT_EQ(corner->storeElement()->elementFrame(), Rect(368, 760, 400, 200));
}

TEST_F(TextLayerTest, UnfocusingRemovesAnEmptyBoxAndStillsOneWithText) {
    auto written = write({100, 100}, "Kept");
    tap({500, 700}); // unfocus: the written box becomes a still
    EXPECT_FALSE(written->isFocuseEnabled());
    EXPECT_FALSE(written->isEditing());
    // An unfocused box with text is drawn as a still: its screenshot is fully opaque in place of
    // the live text view.
    EXPECT_EQ(written->screenShot()->alpha(), 1);
    EXPECT_FALSE(ToolsManager::sharedToolsManager().editingTextBox());

    tap({100, 500}); // a new, empty box
    ASSERT_EQ(layer()->boxes().size(), 2u);
    // Removing an empty box removes both the view and its store element; the element with "Kept"
    // is the only one left.
    tap({500, 800}); // unfocused empty: gone with its element
    EXPECT_EQ(layer()->boxes().size(), 1u);
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0]->textBoxConfiguration()->textValue(), std::string("Kept"));

    // An emptied focused box goes when another box is tapped; the tapped one
    // is then the focused one, so the next tap on the page only unfocuses.
    auto other = write({100, 400}, "x");
    // This tap unfocuses the "x" box. On the box, the first of the next two taps focuses it and
    // the second starts editing, so the keyboard's Backspace reaches it.
    tap({500, 800});
    tap({150, 450}); // focus
    tap({150, 450}); // edit
    window->dispatchKey({platform::KeyCode::Backspace, platform::KeyModifierNone, {}});
    EXPECT_EQ(other->textView()->text(), "");
    // The tap lands on the first box. The emptied focused box is removed and the tapped box takes
    // the focus, so one box remains.
    tap({150, 150}); // the first box takes the focus
    EXPECT_EQ(layer()->boxes().size(), 1u);
    EXPECT_TRUE(written->isFocuseEnabled());
    // Unfocusing a box that has text never removes it.
    tap({600, 900});
    EXPECT_FALSE(written->isFocuseEnabled());
    EXPECT_EQ(layer()->boxes().size(), 1u);
}

TEST_F(TextLayerTest, ANewBoxStartsFromTheLastFocusedBoxOrFromTheDefaults) {
    auto red = write({100, 100}, "Red");
    red->setFont(platform::Font("Georgia", 30));
    red->setTextColor(platform::Color::fromRGBA(1, 0, 0));
    tap({500, 800});
    tap({100, 400});
    auto next = box(1);
    const auto configuration = next->textBoxConfiguration();
    EXPECT_EQ(configuration->fontValue(), platform::Font("Georgia", 30));
    EXPECT_EQ(configuration->textColor(), platform::Color::fromRGBA(1, 0, 0));
    EXPECT_EQ(configuration->textValue(), std::string());
    // A new box copies the last focused box's values into its own configuration object, so later
    // edits to one box leave the other unchanged.
    EXPECT_NE(configuration, red->textBoxConfiguration());

    // Deleting through the box's button also clears the editing box. With no last focused box
    // left, the next box falls back to the defaults set in the fixture.
    next->deleteButton()->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
    EXPECT_EQ(layer()->boxes().size(), 1u);
    EXPECT_FALSE(ToolsManager::sharedToolsManager().editingTextBox());
    tap({100, 600});
    EXPECT_EQ(box(1)->textBoxConfiguration()->fontValue(), platform::Font("HelveticaNeue", 20));
    EXPECT_EQ(box(1)->textBoxConfiguration()->textColor(), platform::Color::black());
}

TEST_F(TextLayerTest, MovingAndResizingFollowTheFingerWithinTheirLimits) {
    auto placed = write({100, 100}, "Move me");
    // An unfocused box is not dragged; the lift focuses it.
    tap({500, 800});
    // On an unfocused box, a drag neither moves it nor resizes it; lifting the finger focuses it.
    stroke({{200, 200}, {250, 260}, {300, 300}});
    EXPECT_EQ(placed->frame().origin, (Point{100, 100}));
    EXPECT_TRUE(placed->isFocuseEnabled());
    // Focused, a drag from the middle moves it and it slides back inside.
    stroke({{200, 200}, {150, 200}, {0, 200}});
    env.advance(0.25);
    EXPECT_EQ(placed->frame().origin, (Point{0, 100}));
    EXPECT_EQ(placed->storeElement()->elementFrame(), placed->frame());
    // The corner resizes down to 100 × 25 at the least.
    const Rect f = placed->frame();
    // A point 5 inside the bottom-right corner grabs the resize handle, not the move area.
    const Point corner{f.maxX() - 5, f.maxY() - 5};
    stroke({corner, {corner.x - 200, corner.y - 100}, {corner.x - 600, corner.y - 400}});
    // A pull of −600 × −400 would make the size negative. The size is held at the 100 × 25
    // minimum, and the origin stays put.
    EXPECT_EQ(placed->frame(), Rect(0, 100, 100, 25));

    // sizeChecked caps only the size at the page's size; it does not move the box. In the second
    // case, x = 500 with width 400 ends past 768, yet the width stays 400, and only the height is
    // cut from 1200 to 960.
    const struct {
        Rect frame;
        Rect checked;
    } cases[] = {{{0, 0, 900, 300}, {0, 0, 768, 300}}, {{500, 100, 400, 1200}, {500, 100, 400, 960}}};
    for (const auto& c : cases) {
        EXPECT_EQ(TextBox::sizeChecked(c.frame, {768, 960}), c.checked);
    }
}

TEST_F(TextLayerTest, TypingGrowsTheBoxSoTheLastLineShowsButNoTallerThanThePage) {
    auto placed = write({100, 100}, "one");
    const double h0 = placed->frame().height();
    for (int i = 0; i < 12; ++i) {
        window->dispatchKey({platform::KeyCode::Return, platform::KeyModifierNone, {}});
        window->dispatchText("line");
    }
    const auto text = placed->textView();
    // This checks that twelve new lines exceed the first inner height, so the growth asserted next
    // really took place.
    ASSERT_GT(text->contentSize().height, h0 - placed->topLeftMargin() - placed->bottomRightMargin());
    EXPECT_EQ(placed->frame().height(),
              text->contentSize().height + placed->topLeftMargin() + placed->bottomRightMargin());
    // The text view is as tall as its content: no line is cut off.
    EXPECT_GE(text->bounds().height(), text->contentSize().height);
    EXPECT_EQ(placed->storeElement()->elementFrame(), placed->frame());
    EXPECT_GT(placed->cursorHeightPosition(), 0);

    // grownHeight adds both margins to the content height: 300 + 15 + 25 = 340. In the second
    // case, 1000 + 40 = 1040 is capped at the page height of 960.
    EXPECT_EQ(TextBox::grownHeight(300, 15, 25, 960), 340);
    EXPECT_EQ(TextBox::grownHeight(1000, 15, 25, 960), 960);
}

TEST_F(TextLayerTest, VerticalAlignmentSetsTheTextsOffset) {
    const struct {
        int alignment;
        std::optional<double> offset;
    } cases[] = {{0, 0.0}, {1, 30.0}, {2, 60.0}, {7, std::nullopt}};
    for (const auto& c : cases) {
        EXPECT_EQ(TextBox::verticalOffset(c.alignment, 100, 40, 0), c.offset) << c.alignment;
    }
    // When the content (40) is taller than the space (30), bottom alignment gives 0, never a
    // negative offset.
    EXPECT_EQ(TextBox::verticalOffset(2, 30, 40, 0), 0.0);
    auto placed = write({100, 100}, "Low");
    placed->verticalAligmentSelector(2);
    const auto text = placed->textView();
    // Applied to a real box, bottom alignment scrolls the text view by the negative of the free
    // height, so the text sits at the bottom.
    EXPECT_EQ(text->contentOffset().y, -(text->bounds().height() - text->contentSize().height));
}

TEST_F(TextLayerTest, TheKeyboardHidingHandsTouchesBackToTheBoxExceptAroundARotation) {
    auto placed = write({100, 100}, "Turn");
    auto& center = platform::NotificationCenter::defaultCenter();
    // A keyboard-hide posted between the will-change and did-change of an orientation change does
    // not take the text view's touches away or end the focus.
    center.postNotificationName(TextBox::kOrientationWillChangeNotification);
    center.postNotificationName(platform::Keyboard::kWillHideNotification);
    center.postNotificationName(TextBox::kOrientationDidChangeNotification);
    EXPECT_TRUE(placed->textView()->isUserInteractionEnabled());
    EXPECT_TRUE(placed->isFocuseEnabled());

    // The panel's Done button ends editing and turns off the text view's touches, but the box
    // stays focused.
    placed->getInstrumentPanel()->doneButton()->sendActionsForControlEvents(
        platform::ControlEventTouchUpInside);
    settle();
    EXPECT_FALSE(placed->isEditing());
    EXPECT_FALSE(placed->textView()->isUserInteractionEnabled());
    EXPECT_TRUE(placed->isFocuseEnabled());
    // A tap on the focused box opens the keyboard again.
    tap({200, 150});
    EXPECT_TRUE(placed->isEditing());
}

TEST_F(TextLayerTest, WhileZoomedATapOnABoxOnlyShowsTheRefusal) {
    window->makeKeyAndVisible(); // the message overlay shows on the key window
    auto placed = write({100, 100}, "Zoom");
    tap({500, 800});
    // The test stands for the zoomed state with canEdit false. A tap on the box then leaves it
    // unfocused and only shows the refusal as an error message.
    ToolsManager::sharedToolsManager().setCanEdit(false);
    tap({200, 200});
    EXPECT_FALSE(placed->isFocuseEnabled());
    const auto overlay = platform::StatusBarOverlay::sharedOverlay();
    EXPECT_EQ(overlay->message(), TextBox::kZoomRefusal);
    EXPECT_EQ(overlay->messageKind(), platform::StatusBarMessageKind::Error);
    ToolsManager::sharedToolsManager().setCanEdit(true);
    env.advance(3);
}

TEST_F(TextLayerTest, ANewPageViewRebuildsTheBoxesAsStillsAndClearingEmptiesTheLayer) {
    write({100, 100}, "First");
    tap({500, 800});
    write({100, 400}, "Second");
    tap({500, 800});
    // The page view is dropped and rebuilt from the same note. The boxes come back in element
    // order as stills, unfocused and showing their screenshots.
    pageView->removeFromSuperview();
    pageView.reset();
    makePageView();
    ASSERT_EQ(layer()->boxes().size(), 2u);
    EXPECT_EQ(box(0)->textView()->text(), "First");
    EXPECT_EQ(box(1)->textView()->text(), "Second");
    EXPECT_EQ(box(0)->screenShot()->alpha(), 1);
    EXPECT_FALSE(box(0)->isFocuseEnabled());

    // Removing the page's elements empties the layer's box list and its subviews, so the layer
    // follows the model.
    note->currentPage()->removeAllElements();
    EXPECT_TRUE(layer()->boxes().empty());
    EXPECT_TRUE(layer()->subviews().empty());
}

} // namespace
