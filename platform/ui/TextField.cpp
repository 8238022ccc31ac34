/*
 * A single-line editable text control that keeps its text, selection and caret in text_ and
 * handles layout, scrolling, touches and drawing around it. The rect methods carve the text area
 * out of the bounds, after the border inset and the left view, right view or clear button.
 * textOrigin places the text by alignment, or shifts it left by scrollX_ once it overflows, and
 * keepCaretVisible updates scrollX_ after each change. Edits go through replace, which the
 * delegate can veto and which sends EditingChanged. A tap places the caret or begins editing, a
 * drag extends the selection, and a tap near the clear button empties the field.
 */
#include "platform/ui/TextField.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// Distance a touch may move from where it began and still count as a tap rather than a drag.
constexpr double kTextFieldTapSlop = 6;
constexpr double kClearButtonSize = 19;
const Color kPlaceholderColor = Color::fromWhite(0.7);

// Room between a border and the text.
double textInset(TextBorderStyle style) {
    // These insets feed the text rect, the clear button's margin and sizeThatFits, so changing one
    // value moves all three.
    switch (style) {
    case TextBorderStyle::None:
        return 0;
    case TextBorderStyle::Line:
        return 2;
    case TextBorderStyle::Bezel:
        return 4;
    case TextBorderStyle::RoundedRect:
        return 7;
    }
    return 0;
}
} // namespace

TextField::TextField(const Rect& frame) : Control(frame) {
    setOpaque(false);
    text_.setFont(Font::systemFont(12));
}

TextField::~TextField() = default;

void TextField::setText(const std::string& text) {
    text_.setText(text);
    // Scrolling restarts at zero so keepCaretVisible works from the start of the new text.
    scrollX_ = 0;
    keepCaretVisible();
    setNeedsLayout();
    setNeedsDisplay();
}

void TextField::setPlaceholder(std::string placeholder) {
    placeholder_ = std::move(placeholder);
    setNeedsDisplay();
}

void TextField::setFont(const Font& font) {
    text_.setFont(font);
    keepCaretVisible();
    setNeedsDisplay();
}

void TextField::setTextColor(const Color& color) {
    textColor_ = color;
    setNeedsDisplay();
}

void TextField::setTextAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

void TextField::setBorderStyle(TextBorderStyle style) {
    borderStyle_ = style;
    setNeedsDisplay();
}

void TextField::setClearButtonMode(TextFieldViewMode mode) {
    clearButtonMode_ = mode;
    setNeedsDisplay();
}

void TextField::setLeftView(const std::shared_ptr<View>& view) {
    // The old view is detached only if it is still this field's subview; one moved elsewhere is
    // left where it is.
    if (leftView_ && leftView_->superview().get() == this) {
        leftView_->removeFromSuperview();
    }
    leftView_ = view;
    if (leftView_) {
        addSubview(leftView_);
    }
    setNeedsLayout();
}

void TextField::setLeftViewMode(TextFieldViewMode mode) {
    leftViewMode_ = mode;
    setNeedsLayout();
    setNeedsDisplay();
}

void TextField::setRightView(const std::shared_ptr<View>& view) {
    if (rightView_ && rightView_->superview().get() == this) {
        rightView_->removeFromSuperview();
    }
    rightView_ = view;
    if (rightView_) {
        addSubview(rightView_);
    }
    setNeedsLayout();
}

void TextField::setRightViewMode(TextFieldViewMode mode) {
    rightViewMode_ = mode;
    setNeedsLayout();
    setNeedsDisplay();
}

void TextField::setInputAccessoryView(const std::shared_ptr<View>& view) {
    accessory_ = view;
    // Only while this field is first responder is its window's keyboard asked to reload its input
    // views.
    if (isFirstResponder()) {
        if (auto keyboard = window()->keyboard()) {
            keyboard->reloadInputViews();
        }
    }
}

bool TextField::shows(TextFieldViewMode mode) const {
    switch (mode) {
    case TextFieldViewMode::Never:
        return false;
    case TextFieldViewMode::WhileEditing:
        return isEditing();
    case TextFieldViewMode::UnlessEditing:
        return !isEditing();
    case TextFieldViewMode::Always:
        return true;
    }
    return false;
}

bool TextField::showsClearButton() const {
    // An empty field never shows the clear button, whatever the mode.
    return hasText() && shows(clearButtonMode_);
}

// ---- Rectangles ----

Rect TextField::borderRectForBounds(const Rect& b) const {
    return b;
}

Rect TextField::leftViewRectForBounds(const Rect& b) const {
    if (!leftView_) {
        // A zero-size rect at the left edge lets callers use its maxX as the text's left limit.
        return Rect(b.minX(), b.minY(), 0, 0);
    }
    const Size s = leftView_->frame().size;
    // Vertically centred and floored: bounds 31 high and a view 20 high give a top of floor(5.5) =
    // 5.
    return Rect(b.minX(), b.minY() + std::floor((b.size.height - s.height) / 2), s.width, s.height);
}

Rect TextField::rightViewRectForBounds(const Rect& b) const {
    if (!rightView_) {
        return Rect(b.maxX(), b.minY(), 0, 0);
    }
    const Size s = rightView_->frame().size;
    return Rect(b.maxX() - s.width, b.minY() + std::floor((b.size.height - s.height) / 2), s.width, s.height);
}

Rect TextField::clearButtonRectForBounds(const Rect& b) const {
    // A margin of at least 2 keeps the button off the edge when there is no border; RoundedRect's
    // inset of 7 puts the button's left at maxX - 26.
    const double inset = std::max(textInset(borderStyle_), 2.0);
    return Rect(b.maxX() - inset - kClearButtonSize,
                b.minY() + std::floor((b.size.height - kClearButtonSize) / 2), kClearButtonSize,
                kClearButtonSize);
}

Rect TextField::textRectForBounds(const Rect& b) const {
    const double inset = textInset(borderStyle_);
    double left = b.minX() + inset, right = b.maxX() - inset;
    if (leftView_ && shows(leftViewMode_)) {
        left = std::max(left, leftViewRectForBounds(b).maxX());
    }
    // The right view takes the right end before the clear button does; drawRect follows the same
    // rule.
    if (rightView_ && shows(rightViewMode_)) {
        right = std::min(right, rightViewRectForBounds(b).minX());
    } else if (showsClearButton()) {
        right = std::min(right, clearButtonRectForBounds(b).minX());
    }
    // Width is clamped at zero when the views and insets overlap in a narrow field.
    return Rect(left, b.minY(), std::max(0.0, right - left), b.size.height);
}

Rect TextField::editingRectForBounds(const Rect& b) const {
    return textRectForBounds(b);
}

Rect TextField::placeholderRectForBounds(const Rect& b) const {
    return textRectForBounds(b);
}

void TextField::layoutSubviews() {
    const Rect& b = bounds();
    if (leftView_) {
        // Visibility is recomputed on each layout, which is why editing changes and mode setters
        // call setNeedsLayout.
        leftView_->setHidden(!shows(leftViewMode_));
        leftView_->setFrame(leftViewRectForBounds(b));
    }
    if (rightView_) {
        rightView_->setHidden(!shows(rightViewMode_));
        rightView_->setFrame(rightViewRectForBounds(b));
    }
    keepCaretVisible();
}

Size TextField::sizeThatFits(Size) const {
    const Font& f = font();
    const double inset = textInset(borderStyle_);
    // A Line border with text 50.3 wide and a line height of 15 gives ceil(50.3) + 4 = 55 by 15 +
    // 4 = 19.
    const double width = std::ceil(text_.size().width) + 2 * inset;
    const double height =
        std::ceil(f.lineHeight()) + (borderStyle_ == TextBorderStyle::RoundedRect ? 14 : 2 * inset);
    return {width, height};
}

// ---- Layout of the single line ----

Rect TextField::textArea() const {
    return isEditing() ? editingRectForBounds(bounds()) : textRectForBounds(bounds());
}

Point TextField::textOrigin() const {
    const Rect r = textArea();
    const double width = text_.size().width;
    double x = r.minX();
    // Text that fits follows the alignment; overflowing text starts at the left and is shifted by
    // scrollX_.
    if (width <= r.size.width) {
        if (alignment_ == TextAlignment::Center) {
            x += (r.size.width - width) / 2;
        } else if (alignment_ == TextAlignment::Right) {
            x += r.size.width - width;
        }
    } else {
        x -= scrollX_;
    }
    const double height = text_.size().height;
    return {x, r.minY() + std::floor((r.size.height - height) / 2)};
}

void TextField::keepCaretVisible() {
    const Rect r = textArea();
    const double width = text_.size().width;
    // Text that fits never scrolls.
    if (width <= r.size.width) {
        scrollX_ = 0;
        return;
    }
    // The caret is taken at the selection's end, measured in the text's own coordinates.
    const double caret = text_.caretRect(text_.selectedRange().end()).maxX();
    // With an area 100 wide, caret at 130 and scroll 0, scrollX_ becomes 30 so the caret sits on
    // the right edge.
    if (caret - scrollX_ > r.size.width) {
        scrollX_ = caret - r.size.width;
    } else if (caret - scrollX_ < 0) {
        scrollX_ = caret;
    }
    // The upper bound leaves 2 past the text's end for the caret: text 150 wide in an area 100
    // wide allows at most 52.
    scrollX_ = std::clamp(scrollX_, 0.0, width - r.size.width + 2);
}

Rect TextField::caretRectForPosition(std::size_t position) const {
    const Point o = textOrigin();
    return text_.caretRect(position).offsetBy(o.x, o.y);
}

// ---- Editing ----

void TextField::replace(TextRange range, const std::string& text) {
    // On a veto the text stays as it was and no event is sent.
    if (auto d = delegate(); d && !d->shouldChangeCharactersInRange(*this, range, text)) {
        return;
    }
    text_.replace(range, text);
    keepCaretVisible();
    setNeedsLayout();
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventEditingChanged);
}

void TextField::insertText(const std::string& text) {
    replace(text_.selectedRange(), text);
}

void TextField::deleteBackward() {
    const TextRange range = text_.rangeForDeleteBackward();
    // When there is nothing to delete, the delegate is not asked and no event is sent.
    if (range.length > 0) {
        replace(range, std::string());
    }
}

void TextField::deleteForward() {
    const TextRange range = text_.rangeForDeleteForward();
    if (range.length > 0) {
        replace(range, std::string());
    }
}

void TextField::insertNewline() {
    auto d = delegate();
    // Without a delegate Return always sends EditingDidEndOnExit; this method does not itself
    // resign first responder.
    if (!d || d->textFieldShouldReturn(*this)) {
        sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
    }
}

void TextField::clear() {
    if (auto d = delegate(); d && !d->textFieldShouldClear(*this)) {
        return;
    }
    // Clearing bypasses replace, so shouldChangeCharactersInRange is not asked, but EditingChanged
    // is still sent.
    text_.setText(std::string());
    scrollX_ = 0;
    setNeedsLayout();
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventEditingChanged);
}

void TextField::moveCaret(TextMove move, SelectionMode mode) {
    // Scrolling and redraw happen only when the move changed the caret or selection.
    if (text_.move(move, mode)) {
        keepCaretVisible();
        setNeedsDisplay();
    }
}

void TextField::setSelectedRange(TextRange range) {
    text_.setSelectedRange(range);
    keepCaretVisible();
    setNeedsDisplay();
}

// ---- First responder ----

bool TextField::becomeFirstResponder() {
    if (isFirstResponder()) {
        return true;
    }
    // Disabled or windowless fields refuse before the delegate is asked.
    if (!isEnabled() || !window()) {
        return false;
    }
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) {
        return false;
    }
    return View::becomeFirstResponder();
}

bool TextField::resignFirstResponder() {
    // A field that is not editing resigns at once without asking the delegate.
    if (!isFirstResponder()) {
        return true;
    }
    if (auto d = delegate(); d && !d->textFieldShouldEndEditing(*this)) {
        return false;
    }
    return View::resignFirstResponder();
}

void TextField::didBecomeFirstResponder() {
    text_.startBlinking(weak_from_this());
    setNeedsLayout();
    setNeedsDisplay();
    if (auto d = delegate()) {
        d->textFieldDidBeginEditing(*this);
    }
    sendActionsForControlEvents(ControlEventEditingDidBegin);
}

void TextField::didResignFirstResponder() {
    text_.stopBlinking();
    // When editing ends the text goes back to showing from its start.
    scrollX_ = 0;
    setNeedsLayout();
    setNeedsDisplay();
    if (auto d = delegate()) {
        d->textFieldDidEndEditing(*this);
    }
    sendActionsForControlEvents(ControlEventEditingDidEnd);
}

bool TextField::canPerformAction(const std::string& action, const Responder* sender) const {
    if (isEditAction(action)) {
        // Edit actions are offered only while editing.
        return isEditing() && canPerformEditAction(action);
    }
    return Control::canPerformAction(action, sender);
}

bool TextField::performAction(const std::string& action, const Responder* sender) {
    if (isEditAction(action)) {
        return canPerformAction(action, sender) && performEditAction(action);
    }
    return Control::performAction(action, sender);
}

// ---- Touches ----

void TextField::touchesBegan(const TouchSet& touches, const Event& event) {
    Control::touchesBegan(touches, event);
    // Only the first touch is tracked; later ones are ignored until it ends or is cancelled.
    if (touch_) {
        return;
    }
    touch_ = touches.anyObject();
    touchStart_ = touch_->locationInView(this);
    touchMoved_ = false;
    // The hit area grows by 6 on each side, so the 19-point button takes taps in a 31-point
    // square.
    touchOnClear_ =
        showsClearButton() && clearButtonRectForBounds(bounds()).insetBy(-6, -6).contains(touchStart_);
    // While editing, touch-down places the caret at once; otherwise the caret is placed on
    // touch-up after editing begins.
    if (isEditing() && !touchOnClear_) {
        const Point o = textOrigin();
        setSelectedRange({text_.positionAt({touchStart_.x - o.x, touchStart_.y - o.y}), 0});
    }
}

void TextField::touchesMoved(const TouchSet& touches, const Event& event) {
    Control::touchesMoved(touches, event);
    if (!touch_ || !touches.contains(touch_)) {
        return;
    }
    const Point p = touch_->locationInView(this);
    if (std::hypot(p.x - touchStart_.x, p.y - touchStart_.y) > kTextFieldTapSlop) {
        touchMoved_ = true;
    }
    // The drag extends the selection from the caret set on touch-down.
    if (isEditing() && touchMoved_ && !touchOnClear_) {
        const Point o = textOrigin();
        text_.selectTo({p.x - o.x, p.y - o.y});
        keepCaretVisible();
        setNeedsDisplay();
    }
}

void TextField::touchesEnded(const TouchSet& touches, const Event& event) {
    Control::touchesEnded(touches, event);
    if (!touch_ || !touches.contains(touch_)) {
        return;
    }
    touch_.reset();
    // A drag ends with no tap action, so it neither clears nor starts editing.
    if (touchMoved_) {
        return;
    }
    if (touchOnClear_) {
        clear();
        return;
    }
    // If editing cannot begin (disabled, no window or delegate refusal), the tap does nothing.
    if (!isEditing() && becomeFirstResponder()) {
        const Point o = textOrigin();
        setSelectedRange({text_.positionAt({touchStart_.x - o.x, touchStart_.y - o.y}), 0});
    }
}

void TextField::touchesCancelled(const TouchSet& touches, const Event& event) {
    Control::touchesCancelled(touches, event);
    if (touch_ && touches.contains(touch_)) {
        touch_.reset();
    }
}

// ---- Drawing ----

void TextField::drawBorder(GraphicsContext& context) const {
    const Rect r = borderRectForBounds(bounds());
    switch (borderStyle_) {
    case TextBorderStyle::None:
        return;
    case TextBorderStyle::Line:
        context.strokeRect(r.insetBy(0.5, 0.5), Color::black(), 1);
        return;
    case TextBorderStyle::Bezel:
        context.fillRect(r, Color::white());
        context.strokeRect(r.insetBy(0.5, 0.5), Color::fromWhite(0.45), 1);
        context.strokeLine({r.minX() + 1, r.minY() + 1.5}, {r.maxX() - 1, r.minY() + 1.5},
                           Color::fromWhite(0.7), 1);
        return;
    case TextBorderStyle::RoundedRect:
        context.fillRoundedRect(r.insetBy(0.5, 0.5), 6, Color::white());
        context.strokeRoundedRect(r.insetBy(0.5, 0.5), 6, Color::fromWhite(0.62), 1);
        return;
    }
}

void TextField::drawClearButton(GraphicsContext& context, const Rect& r) const {
    context.fillEllipse(r, Color::fromWhite(0.7));
    const double c = r.size.width * 0.22;
    const Point m = r.center();
    context.strokeLine({m.x - c, m.y - c}, {m.x + c, m.y + c}, Color::white(), 2);
    context.strokeLine({m.x + c, m.y - c}, {m.x - c, m.y + c}, Color::white(), 2);
}

void TextField::drawRect(GraphicsContext& context, const Rect&) {
    drawBorder(context);
    const Rect& b = bounds();
    // The clear button is drawn only when no right view is shown, matching textRectForBounds.
    if (showsClearButton() && !(rightView_ && shows(rightViewMode_))) {
        drawClearButton(context, clearButtonRectForBounds(b));
    }
    const Rect area = textArea();
    // The placeholder appears only while the field is empty.
    if (!hasText() && !placeholder_.empty()) {
        const Rect r = placeholderRectForBounds(b);
        const Font& f = font();
        TextStyle style;
        style.font = f;
        style.color = kPlaceholderColor;
        style.alignment = alignment_;
        style.numberOfLines = 1;
        style.lineBreakMode = LineBreakMode::TailTruncation;
        const double h = f.lineHeight();
        context.drawText(placeholder_,
                         Rect(r.minX(), r.minY() + std::floor((r.size.height - h) / 2), r.size.width, h),
                         style);
    }
    EditableText::Paint paint;
    paint.textColor = textColor_;
    paint.selection = isEditing();
    // The caret is drawn only in the on phase of its blink while editing.
    paint.caretVisible = isEditing() && text_.isCaretOn();
    const Point o = textOrigin();
    // The caret may sit on the area's right edge: leave it room.
    const Rect clip = area.insetBy(-2, 0).offsetBy(-o.x, -o.y);
    text_.draw(context.painter(), o, clip, paint);
}

} // namespace platform
