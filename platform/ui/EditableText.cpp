/*
 * Wraps a QTextDocument and a QTextCursor into one editing core. Setters keep the document's
 * default font, alignment and wrap width in step with the fields, edits and caret moves go through
 * the cursor, and geometry comes from the document layout. Each edit or move calls resetBlink,
 * which restarts the blink phase on the main run loop's clock. While the view given to
 * startBlinking lives, a half-period timer redraws it, and isCaretOn derives the caret's
 * visibility from the clock.
 */
#include "platform/ui/EditableText.h"

#include "platform/graphics/QtConversions.h"
#include "platform/ui/View.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// A full on-off cycle, in seconds: the caret is on for the first half and off for the second.
constexpr double kBlinkPeriod = 1.0;
constexpr double kCaretWidth = 2;
const Color kCaretColor = Color::fromRGBA(0.26, 0.42, 0.95);
const Color kSelectionColor = Color::fromRGBA(0.76, 0.84, 0.98);

Qt::Alignment qtAlignment(TextAlignment alignment) {
    switch (alignment) {
    case TextAlignment::Center:
        return Qt::AlignHCenter;
    case TextAlignment::Right:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

} // namespace

EditableText::EditableText(LineWrap wrap) : document_(std::make_unique<QTextDocument>()), wrap_(wrap) {
    // No margin, so layout coordinates start at the first line's top-left.
    document_->setDocumentMargin(0);
    document_->setUndoRedoEnabled(false);
    document_->setDefaultFont(font_.qfont());
    QTextOption option = document_->defaultTextOption();
    option.setWrapMode(wrap == LineWrap::Wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                              : QTextOption::NoWrap);
    option.setAlignment(Qt::AlignLeft);
    document_->setDefaultTextOption(option);
    cursor_ = QTextCursor(document_.get());
}

EditableText::~EditableText() {
    stopBlinking();
}

std::string EditableText::text() const {
    return document_->toPlainText().toStdString();
}

void EditableText::setText(const std::string& text) {
    document_->setPlainText(sanitized(text));
    // A fresh cursor drops the old selection before it moves to the end.
    cursor_ = QTextCursor(document_.get());
    cursor_.movePosition(QTextCursor::End);
}

std::size_t EditableText::length() const {
    // characterCount also counts the final paragraph separator, so an empty document reports 1 and
    // its length is 0.
    return std::size_t(std::max(0, document_->characterCount() - 1));
}

std::string EditableText::textInRange(TextRange range) const {
    QTextCursor c(document_.get());
    const int n = int(length());
    // Both ends are clamped to the length. On "hello", location 3 with length 10 gives "lo".
    c.setPosition(std::min(int(range.location), n));
    c.setPosition(std::min(int(range.end()), n), QTextCursor::KeepAnchor);
    // The document keeps paragraph separators; plain text has line feeds.
    return c.selectedText().replace(QChar::ParagraphSeparator, u'\n').toStdString();
}

TextRange EditableText::selectedRange() const {
    return {std::size_t(cursor_.selectionStart()),
            std::size_t(cursor_.selectionEnd() - cursor_.selectionStart())};
}

void EditableText::setSelectedRange(TextRange range) {
    const int n = int(length());
    const int start = std::min(int(range.location), n);
    // The anchor goes to the start and the position to the end, so the caret sits at the range's
    // end.
    cursor_.setPosition(start);
    cursor_.setPosition(std::min(int(range.end()), n), QTextCursor::KeepAnchor);
    resetBlink();
}

TextRange EditableText::rangeForDeleteBackward() const {
    if (cursor_.hasSelection()) {
        return selectedRange();
    }
    QTextCursor c = cursor_;
    // Moving one character back with the anchor kept selects the character before the caret. At
    // the start of the text the move fails and the range is empty.
    c.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
    return {std::size_t(c.selectionStart()), std::size_t(c.selectionEnd() - c.selectionStart())};
}

TextRange EditableText::rangeForDeleteForward() const {
    if (cursor_.hasSelection()) {
        return selectedRange();
    }
    QTextCursor c = cursor_;
    c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    return {std::size_t(c.selectionStart()), std::size_t(c.selectionEnd() - c.selectionStart())};
}

QString EditableText::sanitized(const std::string& text) const {
    QString s = QString::fromStdString(text);
    // A single-line text turns every line break into a space, so "a\nb" becomes "a b".
    if (wrap_ == LineWrap::SingleLine) {
        for (QChar& c : s) {
            if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
                c = u' ';
            }
        }
    }
    return s;
}

void EditableText::replace(TextRange range, const std::string& text) {
    // Selecting the range first lets insertText replace it and leave the caret after the new text.
    setSelectedRange(range);
    // One edit through the cursor: the document layout redoes only the
    // blocks it touched.
    cursor_.insertText(sanitized(text));
    resetBlink();
}

bool EditableText::move(TextMove move, SelectionMode mode) {
    const int oldPosition = cursor_.position(), oldAnchor = cursor_.anchor();
    const auto keep = mode == SelectionMode::Extend ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    // A collapsing move from a selection lands on its near edge, as the kit's does.
    if (mode == SelectionMode::Move && cursor_.hasSelection() &&
        (move == TextMove::Left || move == TextMove::Right)) {
        cursor_.setPosition(move == TextMove::Left ? cursor_.selectionStart() : cursor_.selectionEnd());
    } else {
        switch (move) {
        case TextMove::Left:
            cursor_.movePosition(QTextCursor::PreviousCharacter, keep);
            break;
        case TextMove::Right:
            cursor_.movePosition(QTextCursor::NextCharacter, keep);
            break;
        case TextMove::Up:
            // On the first line there is no line above, so the caret goes to the start of the text
            // instead; Down likewise goes to the end.
            if (!cursor_.movePosition(QTextCursor::Up, keep)) {
                cursor_.movePosition(QTextCursor::Start, keep);
            }
            break;
        case TextMove::Down:
            if (!cursor_.movePosition(QTextCursor::Down, keep)) {
                cursor_.movePosition(QTextCursor::End, keep);
            }
            break;
        case TextMove::LineStart:
            cursor_.movePosition(QTextCursor::StartOfLine, keep);
            break;
        case TextMove::LineEnd:
            cursor_.movePosition(QTextCursor::EndOfLine, keep);
            break;
        case TextMove::DocumentStart:
            cursor_.movePosition(QTextCursor::Start, keep);
            break;
        case TextMove::DocumentEnd:
            cursor_.movePosition(QTextCursor::End, keep);
            break;
        }
    }
    resetBlink();
    // Both position and anchor are compared, so a selection that collapses or grows also counts as
    // a change.
    return cursor_.position() != oldPosition || cursor_.anchor() != oldAnchor;
}

std::size_t EditableText::positionAt(Point point) const {
    // A fuzzy hit gives the nearest position even for points outside the text. The result is
    // clamped to 0..length.
    const int p = document_->documentLayout()->hitTest(QPointF(point.x, point.y), Qt::FuzzyHit);
    return std::size_t(std::clamp(p, 0, int(length())));
}

void EditableText::selectTo(Point point) {
    // The anchor stays put, so dragging extends the selection from where it began.
    cursor_.setPosition(int(positionAt(point)), QTextCursor::KeepAnchor);
    resetBlink();
}

void EditableText::setFont(const Font& font) {
    font_ = font;
    document_->setDefaultFont(font.qfont());
}

void EditableText::setAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    QTextOption option = document_->defaultTextOption();
    option.setAlignment(qtAlignment(alignment));
    document_->setDefaultTextOption(option);
}

void EditableText::setWrapWidth(double width) {
    // No room (a view not yet given a frame): one line per paragraph rather
    // than a line per character.
    const double textWidth = std::isfinite(width) && width >= 1 ? width : -1;
    // In Qt a text width of -1 means no wrapping, so a width of 0 or NaN leaves each paragraph on
    // one line. The width is set only when it differs.
    if (wrap_ == LineWrap::Wrap && document_->textWidth() != textWidth) {
        document_->setTextWidth(textWidth);
    }
}

Size EditableText::size() const {
    const QSizeF s = document_->size();
    if (wrap_ == LineWrap::SingleLine) {
        // A single line never wraps, so the widest line's ideal width is reported rather than the
        // document's width.
        return {document_->idealWidth(), s.height()};
    }
    return {s.width(), s.height()};
}

Rect EditableText::caretRect(std::size_t position) const {
    const int pos = std::min(int(position), int(length()));
    const QTextBlock block = document_->findBlock(pos);
    // Asking for the block's rectangle lays it out if it is not yet.
    const QRectF blockRect = document_->documentLayout()->blockBoundingRect(block);
    const QTextLayout* layout = block.layout();
    const int inBlock = pos - block.position();
    QTextLine line = layout ? layout->lineForTextPosition(inBlock) : QTextLine();
    // When no line holds the position, the block's last line is used. With no lines at all, the
    // bar takes the font's line height at the block's origin.
    if (!line.isValid() && layout && layout->lineCount() > 0) {
        line = layout->lineAt(layout->lineCount() - 1);
    }
    if (!line.isValid()) {
        return Rect(blockRect.x(), blockRect.y(), kCaretWidth, font_.lineHeight());
    }
    const double x = blockRect.x() + line.cursorToX(inBlock);
    const double y = blockRect.y() + line.y();
    // The 2-wide bar is centred on the cursor's x but never placed left of 0, so at x 0 it spans
    // 0..2 rather than −1..1.
    return Rect(std::max(0.0, x - kCaretWidth / 2), y, kCaretWidth, line.height());
}

void EditableText::draw(QPainter& painter, Point origin, const Rect& clip, const Paint& paint) const {
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, toQt(paint.textColor));
    context.clip = QRectF(clip.origin.x, clip.origin.y, clip.size.width, clip.size.height);
    if (paint.selection && cursor_.hasSelection()) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = cursor_;
        selection.format.setBackground(toQt(kSelectionColor));
        context.selections.append(selection);
    }
    painter.save();
    painter.translate(origin.x, origin.y);
    // The clip is set after the translation, so it is in the layout's own coordinates.
    painter.setClipRect(context.clip, Qt::IntersectClip);
    document_->documentLayout()->draw(&painter, context);
    // The caret is painted only when there is no selection; the selection's highlight stands in
    // for it.
    if (paint.selection && paint.caretVisible && !cursor_.hasSelection()) {
        const Rect r = caretRect(std::size_t(cursor_.position()));
        painter.fillRect(QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height), toQt(kCaretColor));
    }
    painter.restore();
}

void EditableText::startBlinking(const std::weak_ptr<View>& view) {
    blinkingView_ = view;
    resetBlink();
}

void EditableText::stopBlinking() {
    blinkingView_.reset();
    if (blinkTimer_ != RunLoop::kNoTimer && RunLoop::hasMain()) {
        RunLoop::main().cancel(blinkTimer_);
    }
    blinkTimer_ = RunLoop::kNoTimer;
}

void EditableText::resetBlink() {
    if (!RunLoop::hasMain()) {
        return;
    }
    // Restarting the phase keeps the caret on right after each edit or move. A timer is scheduled
    // only while the blinking view lives.
    blinkStart_ = RunLoop::main().now();
    if (blinkingView_.expired()) {
        return;
    }
    scheduleBlink();
}

void EditableText::scheduleBlink() {
    auto& loop = RunLoop::main();
    // Cancelling the previous timer keeps at most one blink timer for this text.
    if (blinkTimer_ != RunLoop::kNoTimer) {
        loop.cancel(blinkTimer_);
    }
    // Each half period the caret turns on or off; the timer asks for a redraw.
    std::weak_ptr<View> weak = blinkingView_;
    // The timer holds only a weak pointer, so it neither keeps the view alive nor redraws a
    // destroyed one.
    blinkTimer_ = loop.scheduleRepeating(kBlinkPeriod / 2, [weak] {
        if (auto view = weak.lock()) {
            view->setNeedsDisplay();
        }
    });
    if (auto view = blinkingView_.lock()) {
        // An immediate redraw shows the caret that the reset turned on.
        view->setNeedsDisplay();
    }
}

bool EditableText::isCaretOn() const {
    if (!RunLoop::hasMain()) {
        return true;
    }
    const double t = RunLoop::main().now() - blinkStart_;
    // t is floored at 0 for a clock reading before the start. 0.3 s after a reset gives on, 0.7 s
    // gives off, and 1.2 s gives on again.
    return std::fmod(std::max(0.0, t), kBlinkPeriod) < kBlinkPeriod / 2;
}

} // namespace platform
