/*
 * A scroll view that lays out, edits and draws multi-line text through an EditableText placed at
 * the fixed container inset. Every text edit goes through replace, which does nothing unless the
 * view is editable and then calls textDidChange; caret moves and selection changes go through
 * selectionDidChange. Both paths redraw, notify the delegate and, when scrolling is on, scroll the
 * caret into view; a text edit also refreshes the content size first. Touches place the caret or,
 * once the finger passes the tap slop, drag out a selection. Editing begins and ends through the
 * first-responder calls, which ask the delegate, and the did-become and did-resign hooks start and
 * stop the caret's blink.
 */
#include "platform/ui/TextView.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include <QTextCursor>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// A finger that moves less than this is still a tap.
constexpr double kTextViewTapSlop = 6;
} // namespace

TextView::TextView(const Rect& frame) : ScrollView(frame) {
    setBackgroundColor(Color::white());
    setClipsToBounds(true);
    // One finger at a time; the touch handlers track a single touch_ as well.
    setMultipleTouchEnabled(false);
    // The wrap width is the width less 5 points on each side, so a 320-point frame wraps at 310.
    // layoutSubviews recomputes it from the bounds.
    text_.setWrapWidth(frame.size.width - kTextContainerInset.left - kTextContainerInset.right);
    updateContentSize();
}

TextView::~TextView() = default;

void TextView::didCreate() {
    ScrollView::didCreate();
    // A finger on the text places the caret at once; only a drag that
    // scrolls takes it over.
    setDelaysContentTouches(false);
}

void TextView::setText(const std::string& text) {
    text_.setText(text);
    updateContentSize();
    setNeedsDisplay();
}

void TextView::setFont(const Font& font) {
    text_.setFont(font);
    updateContentSize();
    setNeedsDisplay();
}

void TextView::setTextColor(const Color& color) {
    textColor_ = color;
    setNeedsDisplay();
}

void TextView::setTextAlignment(TextAlignment alignment) {
    text_.setAlignment(alignment);
    setNeedsDisplay();
}

void TextView::setEditable(bool editable) {
    editable_ = editable;
    // Turning editing off ends any edit in progress through resignFirstResponder, which asks the
    // delegate's should-end first.
    if (!editable) {
        resignFirstResponder();
    }
}

void TextView::setInputAccessoryView(const std::shared_ptr<View>& view) {
    accessory_ = view;
    if (isFirstResponder()) {
        // Reloading makes the keyboard fetch inputAccessoryView again, so the new view shows
        // without ending the edit.
        if (auto keyboard = window()->keyboard()) {
            keyboard->reloadInputViews();
        }
    }
}

void TextView::setContentInset(const EdgeInsets& inset) {
    const EdgeInsets old = contentInset();
    Point offset = contentOffset();
    // The offset moves opposite to the change in inset, so a view at rest stays at rest: going
    // from a top inset of 0 to -8 turns an offset.y of 0 into 8.
    offset.x -= inset.left - old.left;
    offset.y -= inset.top - old.top;
    ScrollView::setContentInset(inset);
    setContentOffset(offset);
}

Rect TextView::caretRectForPosition(std::size_t position) const {
    // EditableText works in its own coordinates; adding the inset origin (5, 8) gives view
    // coordinates, and closestPositionToPoint does the reverse.
    return text_.caretRect(position).offsetBy(textOrigin().x, textOrigin().y);
}

std::size_t TextView::closestPositionToPoint(Point point) const {
    return text_.positionAt({point.x - textOrigin().x, point.y - textOrigin().y});
}

void TextView::scrollRangeToVisible(TextRange range) {
    // Only the range's end is brought into view, without animation.
    scrollRectToVisible(caretRectForPosition(range.end()), false);
}

// ---- Editing ----

void TextView::replace(TextRange range, const std::string& text) {
    // All text changes pass here, so a read-only view ignores typing, deletes, cut and paste
    // alike.
    if (!editable_) {
        return;
    }
    text_.replace(range, text);
    textDidChange();
}

void TextView::insertText(const std::string& text) {
    replace(text_.selectedRange(), text);
}

void TextView::deleteBackward() {
    const TextRange range = text_.rangeForDeleteBackward();
    // A zero-length range means there is nothing to delete, so no change is reported.
    if (range.length > 0) {
        replace(range, std::string());
    }
}

void TextView::deleteForward() {
    const TextRange range = text_.rangeForDeleteForward();
    if (range.length > 0) {
        replace(range, std::string());
    }
}

void TextView::moveCaret(TextMove move, SelectionMode mode) {
    // When move returns false, nothing is redrawn or reported.
    if (text_.move(move, mode)) {
        selectionDidChange();
    }
}

void TextView::setSelectedRange(TextRange range) {
    const TextRange before = text_.selectedRange();
    text_.setSelectedRange(range);
    // Comparing before and after keeps a repeat of the same range from notifying the delegate.
    if (text_.selectedRange() != before) {
        selectionDidChange();
    }
}

void TextView::textDidChange() {
    // The content size is updated before scrolling, so scrolling works against the text's new
    // height.
    updateContentSize();
    if (isScrollEnabled()) {
        scrollRangeToVisible(text_.selectedRange());
    }
    setNeedsDisplay();
    // As in the kit: the caret's move is told before the change.
    if (auto d = textDelegate()) {
        d->textViewDidChangeSelection(*this);
    }
    if (auto d = textDelegate()) {
        d->textViewDidChange(*this);
    }
}

void TextView::selectionDidChange() {
    if (isScrollEnabled()) {
        scrollRangeToVisible(text_.selectedRange());
    }
    setNeedsDisplay();
    if (auto d = textDelegate()) {
        d->textViewDidChangeSelection(*this);
    }
}

void TextView::updateContentSize() {
    const Size textSize = text_.size();
    // The width follows the bounds; the height is the text's height rounded up plus 16 points of
    // inset, so 41.2 becomes 42 + 16 = 58.
    const Size size{bounds().size.width,
                    std::ceil(textSize.height) + kTextContainerInset.top + kTextContainerInset.bottom};
    // An unchanged size returns early, so the observer hears only real changes.
    if (size == contentSize()) {
        return;
    }
    setContentSize(size);
    if (contentSizeObserver_) {
        // The copy keeps the callable alive even if the observer replaces itself through
        // setContentSizeObserver during the call.
        auto observer = contentSizeObserver_;
        observer(*this);
    }
}

void TextView::layoutSubviews() {
    ScrollView::layoutSubviews();
    text_.setWrapWidth(bounds().size.width - kTextContainerInset.left - kTextContainerInset.right);
    updateContentSize();
}

Size TextView::sizeThatFits(Size size) const {
    // A width of zero or less in the request means the current bounds width.
    const double width = size.width > 0 ? size.width : bounds().size.width;
    const double wrap = width - kTextContainerInset.left - kTextContainerInset.right;
    double height = 0;
    // The live layout is reused when its wrap width is within half a point of the one wanted, or
    // when there is no text. A wrap under 1 is compared as -1. Width 320 gives a wrap of 310, so a
    // layout already wrapped at 310 is reused.
    if (std::abs(text_.wrapWidth() - (wrap >= 1 ? wrap : -1)) < 0.5 || text_.length() == 0) {
        height = text_.size().height;
    } else {
        // Another width: a scratch layout of the same text and font.
        EditableText scratch(LineWrap::Wrap);
        scratch.setFont(text_.font());
        scratch.setWrapWidth(wrap);
        scratch.setText(text_.text());
        height = scratch.size().height;
    }
    // Same rounding and 16 points of vertical inset as updateContentSize, so the fitted height
    // equals the content height.
    return {width, std::ceil(height) + kTextContainerInset.top + kTextContainerInset.bottom};
}

// ---- First responder ----

bool TextView::becomeFirstResponder() {
    // Already editing counts as success, without asking the delegate again.
    if (isFirstResponder()) {
        return true;
    }
    // The delegate is asked only when the view is editable and in a window; a refusal leaves the
    // view unchanged.
    if (!editable_ || !window()) {
        return false;
    }
    if (auto d = textDelegate(); d && !d->textViewShouldBeginEditing(*this)) {
        return false;
    }
    return View::becomeFirstResponder();
}

bool TextView::resignFirstResponder() {
    // Not editing means there is nothing to end, so the result is true without asking the
    // delegate.
    if (!isFirstResponder()) {
        return true;
    }
    if (auto d = textDelegate(); d && !d->textViewShouldEndEditing(*this)) {
        return false;
    }
    return View::resignFirstResponder();
}

void TextView::didBecomeFirstResponder() {
    // The blink gets only a weak reference to the view.
    text_.startBlinking(weak_from_this());
    setNeedsDisplay();
    if (auto d = textDelegate()) {
        d->textViewDidBeginEditing(*this);
    }
}

void TextView::didResignFirstResponder() {
    text_.stopBlinking();
    setNeedsDisplay();
    if (auto d = textDelegate()) {
        d->textViewDidEndEditing(*this);
    }
}

bool TextView::canPerformAction(const std::string& action, const Responder* sender) const {
    // Paste and cut change the text, so they also need editability; copy and select all work on
    // read-only text.
    if (action == "paste:" || action == "cut:") {
        return editable_ && canPerformEditAction(action);
    }
    if (action == "copy:" || action == "selectAll:") {
        return canPerformEditAction(action);
    }
    return View::canPerformAction(action, sender);
}

bool TextView::performAction(const std::string& action, const Responder* sender) {
    if (isEditAction(action)) {
        // Edit actions must pass the view's own checks before the shared clipboard code runs.
        return canPerformAction(action, sender) && performEditAction(action);
    }
    return View::performAction(action, sender);
}

// ---- Touches: a tap places the caret, a drag selects ----

void TextView::touchesBegan(const TouchSet& touches, const Event&) {
    // A second finger is ignored while one is tracked.
    if (touch_) {
        return;
    }
    touch_ = touches.anyObject();
    touchMoved_ = false;
    touchStart_ = touch_->locationInView(this);
    // When already editing, the caret moves at touch-down. Otherwise it is placed when the finger
    // lifts, after the view becomes first responder.
    if (isFirstResponder()) {
        const std::size_t p = closestPositionToPoint(touch_->locationInView(this));
        // A double tap selects the word at the touched position through a cursor on the same
        // document; the cursor's start and end become the location and length.
        if (touch_->tapCount() == 2) {
            QTextCursor word(&text_.document());
            word.setPosition(int(p));
            word.select(QTextCursor::WordUnderCursor);
            setSelectedRange({std::size_t(word.selectionStart()),
                              std::size_t(word.selectionEnd() - word.selectionStart())});
        } else {
            setSelectedRange({p, 0});
        }
    }
}

void TextView::touchesMoved(const TouchSet& touches, const Event&) {
    if (!touch_ || !touches.contains(touch_)) {
        return;
    }
    const Point p = touch_->locationInView(this);
    // Moving more than 6 points in a straight line from the start turns a tap into a drag. 4
    // across and 5 down is about 6.4, a drag, and it stays a drag even if the finger comes back.
    if (std::hypot(p.x - touchStart_.x, p.y - touchStart_.y) > kTextViewTapSlop) {
        touchMoved_ = true;
    }
    if (!isFirstResponder() || !touchMoved_) {
        return;
    }
    const TextRange before = text_.selectedRange();
    // The drag extends the selection to the point under the finger, taken into text coordinates.
    text_.selectTo({p.x - textOrigin().x, p.y - textOrigin().y});
    if (text_.selectedRange() != before) {
        selectionDidChange();
    }
}

void TextView::touchesEnded(const TouchSet& touches, const Event&) {
    if (!touch_ || !touches.contains(touch_)) {
        return;
    }
    // Moving touch_ out ends the tracking on every path below.
    auto touch = std::move(touch_);
    // A drag, or a tap while already editing (handled at touch-down), stops here; only a tap on a
    // view not yet editing begins editing.
    if (isFirstResponder() || touchMoved_) {
        return;
    }
    const std::size_t p = closestPositionToPoint(touch->locationInView(this));
    // The caret is set only if editing was allowed; a refusal leaves the selection as it was.
    if (becomeFirstResponder()) {
        setSelectedRange({p, 0});
    }
}

void TextView::touchesCancelled(const TouchSet& touches, const Event&) {
    // A cancel drops the tracked touch without changing the caret or the selection.
    if (touch_ && touches.contains(touch_)) {
        touch_.reset();
    }
}

void TextView::drawRect(GraphicsContext& context, const Rect&) {
    EditableText::Paint paint;
    paint.textColor = textColor_;
    paint.selection = isFirstResponder();
    // The caret is drawn only while editing, and only during the on phase of the blink.
    paint.caretVisible = paint.selection && text_.isCaretOn();
    const Rect& b = bounds();
    const Point origin = textOrigin();
    // Only the lines in view are painted.
    const Rect clip = b.offsetBy(-origin.x, -origin.y);
    text_.draw(context.painter(), origin, clip, paint);
}

} // namespace platform
