/*
 * Checks a text field's delegate hooks, control events, overridden layout rectangles, clear button
 * and pasted line breaks. The fixture puts an InsetField into a key window and gives it a
 * recording delegate. It hooks each editing control event to a log and counts keyboard will-show
 * notifications. Each test drives the field through simulated taps or direct responder calls and
 * compares the delegate's call list and the event list with the expected order. The touch
 * simulator advances the test environment's clock, so taps take time on the same clock the
 * keyboard and field see.
 */
#include "platform/ui/TextField.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyboardView.h"
#include "platform/ui/TouchSimulator.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/UiTestSupport.h"

#include <QChar>
#include <QString>
#include <gtest/gtest.h>

using namespace platform;
using testing_support::TestEnvironment;

namespace {

// Appends each callback's name to calls in the order the field invokes it. The three allow flags
// let a test veto beginning, ending or clearing.
struct FieldDelegate : TextFieldDelegate {
    std::vector<std::string> calls;
    bool allowBegin = true, allowEnd = true, allowClear = true;
    bool textFieldShouldBeginEditing(TextField&) override {
        calls.push_back("shouldBegin");
        return allowBegin;
    }
    void textFieldDidBeginEditing(TextField&) override { calls.push_back("didBegin"); }
    bool textFieldShouldEndEditing(TextField&) override {
        calls.push_back("shouldEnd");
        return allowEnd;
    }
    void textFieldDidEndEditing(TextField&) override { calls.push_back("didEnd"); }
    bool textFieldShouldClear(TextField&) override {
        calls.push_back("shouldClear");
        return allowClear;
    }
    // Resigning here is what makes the Return key end editing, which is why the editing test
    // expects shouldEnd and didEnd right after shouldReturn.
    bool textFieldShouldReturn(TextField& field) override {
        calls.push_back("shouldReturn");
        field.resignFirstResponder();
        return true;
    }
    // Accepts a deletion, or a replacement that starts with a letter, digit or space.
    bool shouldChangeCharactersInRange(TextField&, TextRange, const std::string& replacement) override {
        calls.push_back("shouldChange");
        if (replacement.empty()) {
            return true;
        }
        // Only the first character is checked: "?" is refused, but a replacement such as "a?"
        // would be accepted because it starts with a letter.
        const QChar first = QString::fromStdString(replacement).at(0);
        return first.isLetter() || first.isDigit() || first.isSpace();
    }
};

// Fixed insets for the text and a 19-point right view, as a search field has.
class InsetField : public TextField {
public:
    using TextField::TextField;
    // For bounds at the origin that are 300 wide, the text rect starts at x 30 and is 235 wide
    // (300 - 65), spanning 30..265. The caret checks below rely on those numbers.
    Rect textRectForBounds(const Rect& b) const override {
        return Rect(b.minX() + 30, b.minY(), b.size.width - 65, b.size.height);
    }
    Rect editingRectForBounds(const Rect& b) const override { return textRectForBounds(b); }
    // With a bounds width of 300, this places the right view at x 272 (300 - 28), y 5, size 19 by
    // 19.
    Rect rightViewRectForBounds(const Rect& b) const override { return Rect(b.size.width - 28, 5, 19, 19); }
};

struct FieldFixture : ::testing::Test {
    TestEnvironment env;
    std::shared_ptr<Window> window = Window::create(Rect(0, 0, 768, 1024));
    std::shared_ptr<InsetField> field = View::create<InsetField>(Rect(100, 100, 300, 30));
    std::shared_ptr<FieldDelegate> delegate = std::make_shared<FieldDelegate>();
    // Each simulated touch step advances the fixture's test clock by the given number of seconds.
    TouchSimulator fingers{window, [this](double s) { env.advance(s); }};
    std::vector<std::string> events;
    int shows = 0;
    // The returned token is held as a member, so the observer is tied to the fixture's lifetime;
    // shows counts keyboard will-show notifications.
    ObserverToken token = NotificationCenter::defaultCenter().addObserverForName(
        Keyboard::kWillShowNotification, [this](const Notification&) { ++shows; });

    FieldFixture() {
        window->makeKeyAndVisible();
        window->addSubview(field);
        field->setDelegate(delegate);
        field->setBorderStyle(TextBorderStyle::RoundedRect);
        field->setFont(Font("Helvetica", 15));
        // Each control event appends a short name, so a test can check the order of control events
        // apart from the delegate calls.
        field->addAction([this](Control&) { events.push_back("begin"); }, ControlEventEditingDidBegin);
        field->addAction([this](Control&) { events.push_back("changed"); }, ControlEventEditingChanged);
        field->addAction([this](Control&) { events.push_back("end"); }, ControlEventEditingDidEnd);
        field->addAction([this](Control&) { events.push_back("exit"); }, ControlEventEditingDidEndOnExit);
    }

    // Finds the key by kind and label in the window's keyboard and taps its centre after
    // converting it to window coordinates (a null target view). ASSERT_TRUE only returns from this
    // helper, so a missing key fails the test but the caller keeps running.
    void tapKey(KeyboardView::KeyKind kind, const std::string& label = {}) {
        auto keys = window->keyboard()->keysView();
        auto frame = keys->frameOfKey(kind, label);
        ASSERT_TRUE(frame);
        fingers.tap(keys->convertPointToView(frame->center(), nullptr));
    }
};

} // namespace

TEST_F(FieldFixture, ShouldBeginNoKeepsTheKeyboardDown) {
    delegate->allowBegin = false;
    // (200, 115) lies inside the field's frame, which spans 100..400 by 100..130.
    fingers.tap({200, 115});
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(shows, 0);
    EXPECT_TRUE(events.empty());
}

TEST_F(FieldFixture, EditingRunsThroughTheDelegateAndTheControlEvents) {
    fingers.tap({200, 115});
    ASSERT_TRUE(field->isEditing());
    EXPECT_EQ(shows, 1);
    env.advance(0.3);
    tapKey(KeyboardView::KeyKind::Character, "o");
    tapKey(KeyboardView::KeyKind::Character, "k");
    // Switching to the numbers layout makes the "?" key reachable. The delegate is asked three
    // times (o, k, ?), but only the two accepted edits send EditingChanged.
    tapKey(KeyboardView::KeyKind::Numbers);
    tapKey(KeyboardView::KeyKind::Character, "?"); // refused by the delegate
    EXPECT_EQ(field->text(), "ok");
    tapKey(KeyboardView::KeyKind::Return);
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{"shouldBegin", "didBegin", "shouldChange", "shouldChange",
                                        "shouldChange", "shouldReturn", "shouldEnd", "didEnd"}));
    // EditingDidEnd comes before EditingDidEndOnExit when Return ends editing.
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "changed", "changed", "end", "exit"}));
}

TEST_F(FieldFixture, ShouldEndNoKeepsTheFieldEditing) {
    auto other = View::create<TextField>(Rect(100, 200, 300, 30));
    window->addSubview(other);
    field->becomeFirstResponder();
    delegate->allowEnd = false;
    // The other field cannot take first responder while this field's delegate refuses to end
    // editing.
    EXPECT_FALSE(other->becomeFirstResponder());
    EXPECT_TRUE(field->isFirstResponder());
    // Ending editing by force wins over the veto.
    EXPECT_TRUE(window->endEditing(true));
    EXPECT_FALSE(field->isEditing());
}

TEST_F(FieldFixture, OverriddenRectanglesPlaceTheTextAndTheRightView) {
    auto clear = View::create(Rect(0, 0, 19, 19));
    field->setRightView(clear);
    field->setRightViewMode(TextFieldViewMode::Always);
    field->layoutIfNeeded();
    // 272 is 300 - 28, the value from rightViewRectForBounds.
    EXPECT_EQ(clear->frame(), Rect(272, 5, 19, 19));
    field->setText("abc");
    field->becomeFirstResponder();
    // Position 0 sits at the left edge of the overridden text rect, x 30, within 1.5 points.
    EXPECT_NEAR(field->caretRectForPosition(0).midX(), 30, 1.5);

    // Text wider than the field scrolls so that the caret stays inside it.
    field->setText(std::string(80, 'w'));
    // Eighty 'w's are far wider than 235 points. The caret after the last one must still fall
    // between 30 and 30 + 235, with 2 points of slack on the right.
    const Rect caret = field->caretRectForPosition(80);
    EXPECT_LE(caret.maxX(), 30 + 235 + 2);
    EXPECT_GE(caret.minX(), 30);
}

TEST_F(FieldFixture, ClearButtonAsksTheDelegateAndEmptiesTheField) {
    auto plain = View::create<TextField>(Rect(100, 300, 300, 30));
    window->addSubview(plain);
    plain->setDelegate(delegate);
    plain->setClearButtonMode(TextFieldViewMode::WhileEditing);
    plain->setText("search");
    plain->becomeFirstResponder();
    // The clear button rect is in the field's bounds coordinates. It is computed once while the
    // field is editing (WhileEditing mode) and converted to window coordinates before each tap.
    const Point clear = plain->clearButtonRectForBounds(plain->bounds()).center();
    delegate->allowClear = false;
    fingers.tap(plain->convertPointToView(clear, nullptr));
    // With allowClear false the tap only asks the delegate and leaves the text untouched.
    EXPECT_EQ(plain->text(), "search");
    delegate->allowClear = true;
    fingers.tap(plain->convertPointToView(clear, nullptr));
    EXPECT_EQ(plain->text(), "");
    // Clearing keeps the field editing.
    EXPECT_TRUE(plain->isEditing());
}

TEST_F(FieldFixture, ALineBreakPastedIntoAFieldBecomesASpace) {
    field->becomeFirstResponder();
    // The text goes to the first responder, which turns the line break into a space.
    window->dispatchText("two\nlines");
    EXPECT_EQ(field->text(), "two lines");
}
