#pragma once
// A single-line text field: text, placeholder, font, colour, alignment, a
// border style, a clear button and left and right views each shown by a mode,
// and the rectangles for text, editing, placeholder and the side views that a
// subclass may override (they decide where things go). It edits through the
// on-screen or desktop keys as the window's first responder, asks its
// delegate before beginning and ending, before each change, before clearing
// and at the return key, and sends the editing control events (did begin,
// changed, did end, did end on exit). Text that does not fit scrolls to keep
// the caret in view; a line break typed or pasted becomes a space.

#include "platform/ui/Control.h"
#include "platform/ui/EditableText.h"
#include "platform/ui/TextInput.h"

#include <memory>
#include <string>

namespace platform {

class TextField;

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    virtual bool shouldChangeCharactersInRange(TextField&, TextRange,
                                               const std::string& /*replacementString*/) {
        return true;
    }
    virtual bool textFieldShouldClear(TextField&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

class TextField : public Control, public TextInput {
public:
    explicit TextField(const Rect& frame = Rect());
    ~TextField() override;

    std::string text() const { return text_.text(); }
    void setText(const std::string& text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder);
    const Font& font() const { return text_.font(); }
    void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle style);
    TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(TextFieldViewMode mode);
    const std::shared_ptr<View>& leftView() const { return leftView_; }
    void setLeftView(const std::shared_ptr<View>& view);
    TextFieldViewMode leftViewMode() const { return leftViewMode_; }
    void setLeftViewMode(TextFieldViewMode mode);
    const std::shared_ptr<View>& rightView() const { return rightView_; }
    void setRightView(const std::shared_ptr<View>& view);
    TextFieldViewMode rightViewMode() const { return rightViewMode_; }
    void setRightViewMode(TextFieldViewMode mode);
    void setDelegate(const std::weak_ptr<TextFieldDelegate>& delegate) { delegate_ = delegate; }
    bool isEditing() const { return isFirstResponder(); }

    std::shared_ptr<View> inputAccessoryView() const override { return accessory_; }
    void setInputAccessoryView(const std::shared_ptr<View>& view);

    // Where things go in the given bounds; override to move them.
    virtual Rect borderRectForBounds(const Rect& bounds) const;
    virtual Rect textRectForBounds(const Rect& bounds) const;
    virtual Rect editingRectForBounds(const Rect& bounds) const;
    virtual Rect placeholderRectForBounds(const Rect& bounds) const;
    virtual Rect clearButtonRectForBounds(const Rect& bounds) const;
    virtual Rect leftViewRectForBounds(const Rect& bounds) const;
    virtual Rect rightViewRectForBounds(const Rect& bounds) const;

    // TextInput
    bool hasText() const override { return text_.length() > 0; }
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void deleteForward() override;
    void insertNewline() override;
    void insertTab() override {}
    void moveCaret(TextMove move, SelectionMode mode) override;
    TextRange selectedRange() const override { return text_.selectedRange(); }
    void setSelectedRange(TextRange range) override;
    std::string textInRange(TextRange range) const override { return text_.textInRange(range); }
    std::size_t textLength() const override { return text_.length(); }
    // The caret in the field's coordinates.
    Rect caretRectForPosition(std::size_t position) const;

    // Responder and view
    bool canBecomeFirstResponder() const override { return isEnabled(); }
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
    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    bool shows(TextFieldViewMode mode) const;
    bool showsClearButton() const;
    // The text's rectangle for the current state (editing or not).
    Rect textArea() const;
    // Where the text's layout starts, in the field's coordinates.
    Point textOrigin() const;
    void replace(TextRange range, const std::string& text);
    void clear();
    void keepCaretVisible();
    void drawBorder(GraphicsContext& context) const;
    void drawClearButton(GraphicsContext& context, const Rect& rect) const;

    EditableText text_{LineWrap::SingleLine};
    std::string placeholder_;
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
    TextFieldViewMode leftViewMode_ = TextFieldViewMode::Never;
    TextFieldViewMode rightViewMode_ = TextFieldViewMode::Never;
    std::shared_ptr<View> leftView_;
    std::shared_ptr<View> rightView_;
    std::shared_ptr<View> accessory_;
    std::weak_ptr<TextFieldDelegate> delegate_;
    std::shared_ptr<Touch> touch_;
    Point touchStart_;
    double scrollX_ = 0;
    bool touchMoved_ = false;
    bool touchOnClear_ = false;
};

} // namespace platform
