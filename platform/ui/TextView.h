#pragma once
// A multi-line, editable text view on Qt's text document: a named font, a
// text colour and left, centre or right alignment for the whole text; the
// caret (blinking) and the selection, set by a tap (caret), a drag
// (selection), the keys and the edit actions; first responder with the
// on-screen keyboard and an input accessory view above it. As in the kit the
// text sits 8 points below the top and 5 points in from each side, and the
// view keeps a content size, offset (its bounds' origin) and inset like a
// scroll view; it does not scroll by dragging. Typing lays out again only
// what it changed.

#include "platform/graphics/EdgeInsets.h"
#include "platform/ui/EditableText.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

class TextView;
class Touch;

class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual void textViewDidEndEditing(TextView&) {}
    virtual void textViewDidChange(TextView&) {}
    virtual void textViewDidChangeSelection(TextView&) {}
};

class TextView : public View, public TextInput {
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
    void setDelegate(const std::weak_ptr<TextViewDelegate>& delegate) { delegate_ = delegate; }

    std::shared_ptr<View> inputAccessoryView() const override { return accessory_; }
    // Swapped on the open keyboard at once when this view has it.
    void setInputAccessoryView(const std::shared_ptr<View>& view);

    // Scroll-view geometry (scrolling itself is off).
    Size contentSize() const { return contentSize_; }
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point offset);
    const EdgeInsets& contentInset() const { return contentInset_; }
    // Moves the offset with the inset, so the content keeps its rest position.
    void setContentInset(const EdgeInsets& inset);
    bool isScrollEnabled() const { return scrollEnabled_; }
    // When on, edits keep the caret in view by moving the content offset.
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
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
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    Point textOrigin() const { return {kTextContainerInset.left, kTextContainerInset.top}; }
    std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }
    void replace(TextRange range, const std::string& text);
    void textDidChange();
    void selectionDidChange();
    void updateContentSize();

    EditableText text_{LineWrap::Wrap};
    Color textColor_ = Color::black();
    EdgeInsets contentInset_;
    Size contentSize_;
    std::weak_ptr<TextViewDelegate> delegate_;
    std::shared_ptr<View> accessory_;
    std::function<void(TextView&)> contentSizeObserver_;
    std::shared_ptr<Touch> touch_;
    Point touchStart_;
    bool editable_ = true;
    bool scrollEnabled_ = true;
    bool touchMoved_ = false;
};

} // namespace platform
