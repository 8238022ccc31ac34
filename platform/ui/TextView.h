#pragma once
// A multi-line, editable text view on Qt's text document: a named font, a
// text colour and left, centre or right alignment for the whole text; the
// caret (blinking) and the selection, set by a tap (caret), a drag
// (selection), the keys and the edit actions; first responder with the
// on-screen keyboard and an input accessory view above it. As in the kit it
// is a scroll view whose content size is the text's, with the text 8 points
// below the top and 5 points in from each side; with scrolling on, edits keep
// the caret in view. Typing lays out again only what it changed.

#include "platform/graphics/EdgeInsets.h"
#include "platform/ui/EditableText.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextInput.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

class TextView;
class Touch;

// Also the scroll view's delegate, as in the kit.
class TextViewDelegate : public ScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual void textViewDidEndEditing(TextView&) {}
    virtual void textViewDidChange(TextView&) {}
    virtual void textViewDidChangeSelection(TextView&) {}
};

class TextView : public ScrollView, public TextInput {
public:
    explicit TextView(const Rect& frame = Rect());
    ~TextView() override;

    std::string text() const { return text_.text(); }
    void setText(const std::string& text);
    const Font& font() const { return text_.font(); }
    void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return text_.alignment(); }
    void setTextAlignment(TextAlignment alignment);
    bool isEditable() const { return editable_; }
    void setEditable(bool editable);
    void setDelegate(const std::weak_ptr<TextViewDelegate>& delegate) {
        textDelegate_ = delegate;
        ScrollView::setDelegate(delegate);
    }

    std::shared_ptr<View> inputAccessoryView() const override { return accessory_; }
    // Swapped on the open keyboard at once when this view has it.
    void setInputAccessoryView(const std::shared_ptr<View>& view);

    // Moves the offset with the inset, so the content keeps its rest
    // position (an inset of -8 pulls the text up by 8).
    void setContentInset(const EdgeInsets& inset) override;
    // Told after the content size changed (what observing it gives in the kit).
    void setContentSizeObserver(std::function<void(TextView&)> observer) {
        contentSizeObserver_ = std::move(observer);
    }
    static constexpr EdgeInsets kTextContainerInset{8, 5, 8, 5};

    // The caret at a position, in the view's (content) coordinates.
    Rect caretRectForPosition(std::size_t position) const;
    // The position nearest a point in the view's coordinates.
    std::size_t closestPositionToPoint(Point point) const;
    void scrollRangeToVisible(TextRange range);

    bool isEditing() const { return isFirstResponder(); }

    // TextInput
    bool hasText() const override { return text_.length() > 0; }
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void deleteForward() override;
    void moveCaret(TextMove move, SelectionMode mode) override;
    TextRange selectedRange() const override { return text_.selectedRange(); }
    void setSelectedRange(TextRange range) override;
    std::string textInRange(TextRange range) const override { return text_.textInRange(range); }
    std::size_t textLength() const override { return text_.length(); }

    // Responder and view
    bool canBecomeFirstResponder() const override { return editable_; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool canPerformAction(const std::string& action, const Responder* sender) const override;
    bool performAction(const std::string& action, const Responder* sender) override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    void drawRect(GraphicsContext& context, const Rect& rect) override;

protected:
    void didCreate() override;
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    Point textOrigin() const { return {kTextContainerInset.left, kTextContainerInset.top}; }
    std::shared_ptr<TextViewDelegate> textDelegate() const { return textDelegate_.lock(); }
    void replace(TextRange range, const std::string& text);
    void textDidChange();
    void selectionDidChange();
    void updateContentSize();

    EditableText text_{LineWrap::Wrap};
    Color textColor_ = Color::black();
    std::weak_ptr<TextViewDelegate> textDelegate_;
    std::shared_ptr<View> accessory_;
    std::function<void(TextView&)> contentSizeObserver_;
    std::shared_ptr<Touch> touch_;
    Point touchStart_;
    bool editable_ = true;
    bool touchMoved_ = false;
};

} // namespace platform
