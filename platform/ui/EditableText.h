#pragma once
// The editing core that the text field and the text view share: the text in
// a QTextDocument (laid out incrementally by Qt's document layout), the
// selection as a QTextCursor, caret moves, hit testing, the caret's
// rectangle, painting with the selection and the caret, and the caret's
// blinking on the main run loop's clock. Coordinates are the layout's own
// (its top-left is the first line's top-left).

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/ui/TextInput.h"

#include <QTextCursor>
#include <QTextDocument>
#include <memory>
#include <string>

class QPainter;

namespace platform {

class View;

enum class LineWrap { Wrap, SingleLine };

class EditableText {
public:
    explicit EditableText(LineWrap wrap);
    ~EditableText();
    EditableText(const EditableText&) = delete;
    EditableText& operator=(const EditableText&) = delete;

    std::string text() const;
    // Replaces everything; the caret goes to the end.
    void setText(const std::string& text);
    std::size_t length() const;
    std::string textInRange(TextRange range) const;

    TextRange selectedRange() const;
    void setSelectedRange(TextRange range);
    // What deleting backward or forward removes: the selection, else the
    // character (grapheme) next to the caret; empty at the text's edge.
    TextRange rangeForDeleteBackward() const;
    TextRange rangeForDeleteForward() const;
    // Replaces the range (clamped) and puts the caret after the new text.
    void replace(TextRange range, const std::string& text);
    // False when the caret (and selection) did not change.
    bool move(TextMove move, SelectionMode mode);
    // From the anchor to the position nearest the point.
    void selectTo(Point point);
    std::size_t positionAt(Point point) const;

    const Font& font() const { return font_; }
    void setFont(const Font& font);
    TextAlignment alignment() const { return alignment_; }
    void setAlignment(TextAlignment alignment);
    // The width that lines wrap at (ignored on a single line); below one
    // point, paragraphs do not wrap.
    void setWrapWidth(double width);
    double wrapWidth() const { return document_->textWidth(); }

    Size size() const;
    // A thin bar at the position, as tall as its line.
    Rect caretRect(std::size_t position) const;

    struct Paint {
        Color textColor = Color::black();
        bool selection = false; // draw the selection and the caret
        bool caretVisible = false;
    };
    // Paints the lines that meet `clip` with the layout's origin at `origin`.
    void draw(QPainter& painter, Point origin, const Rect& clip, const Paint& paint) const;

    // Blinking: the caret shows for the first half of each second since the
    // last reset; the view is asked to redraw at each change.
    void startBlinking(const std::weak_ptr<View>& view);
    void stopBlinking();
    void resetBlink();
    bool isCaretOn() const;

    QTextDocument& document() { return *document_; }

private:
    QString sanitized(const std::string& text) const;
    void scheduleBlink();

    std::unique_ptr<QTextDocument> document_;
    QTextCursor cursor_;
    Font font_ = Font::systemFont(17);
    TextAlignment alignment_ = TextAlignment::Left;
    LineWrap wrap_;
    std::weak_ptr<View> blinkingView_;
    RunLoop::TimerId blinkTimer_ = RunLoop::kNoTimer;
    double blinkStart_ = 0;
};

} // namespace platform
