/*
 * Lays UTF-8 text out with QTextLayout into lines that fit a size, caching each result per thread,
 * then measures or draws those lines. layOutAfresh breaks lines up to the height and the line
 * limit and, when text remains, turns the last line into a clipped or elided single line. Every
 * line's glyphs are moved onto the font's ascent, so lines stack at a fixed lineHeight.
 * sizeWithFont, linesOfText and drawTextInRect all go through layOut, so the same text and bounds
 * give them the same lines.
 */
#include "platform/graphics/TextDrawing.h"

#include "platform/graphics/QtConversions.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

// QTextLayout works in 26.6 fixed point, so "unbounded" must stay well inside it.
constexpr double kWidestLine = 1.0e6;

// One drawn line: text is what linesOfText answers, and width is its natural width, later capped
// at the layout width.
struct LaidLine {
    QString text;
    double width = 0;
    QList<QGlyphRun> glyphs; // positioned from the line's top-left corner
};

// lineHeight and ascent come from the Font rather than from Qt's lines; widest is the largest line
// width.
struct TextLines {
    std::vector<LaidLine> lines;
    double lineHeight = 0;
    double ascent = 0;
    double widest = 0;
};

// Each line end becomes U+2028, so QTextLayout breaks there within one layout; "\r\n" is replaced
// first, or it would give two breaks.
QString paragraphsOf(const std::string& text) {
    QString result = QString::fromStdString(text);
    result.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    result.replace(QChar('\n'), QChar::LineSeparator);
    result.replace(QChar('\r'), QChar::LineSeparator);
    return result;
}

// Drops the trailing spaces and the separator a wrapped line ends with, so they reach neither
// linesOfText nor the elided text.
QString withoutLineEnd(QString line) {
    while (!line.isEmpty() && (line.back().isSpace() || line.back() == QChar::LineSeparator))
        line.chop(1);
    return line;
}

Qt::TextElideMode elideModeFor(LineBreakMode mode) {
    switch (mode) {
    case LineBreakMode::HeadTruncation:
        return Qt::ElideLeft;
    case LineBreakMode::MiddleTruncation:
        return Qt::ElideMiddle;
    // This is only called when truncates(mode), so here the default means TailTruncation.
    default:
        return Qt::ElideRight;
    }
}

bool truncates(LineBreakMode mode) {
    return mode == LineBreakMode::HeadTruncation || mode == LineBreakMode::TailTruncation ||
           mode == LineBreakMode::MiddleTruncation;
}

QTextOption optionFor(LineBreakMode mode) {
    QTextOption option;
    // Every mode but CharacterWrap breaks at words and falls back to breaking anywhere for a word
    // wider than the line.
    option.setWrapMode(mode == LineBreakMode::CharacterWrap ? QTextOption::WrapAnywhere
                                                            : QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// Glyph runs come placed on the line's own baseline, which a fallback face can
// lower; every line here sits on the font's baseline instead.
QList<QGlyphRun> glyphsOnBaseline(const QTextLine& line, double ascent) {
    QList<QGlyphRun> runs = line.glyphRuns();
    // Example: font ascent 12, a fallback line ascent 14 and line y 32 give a shift of -34, which
    // moves the baseline from 46 to 12, measured from the line's own top.
    const double shift = ascent - line.ascent() - line.y();
    for (QGlyphRun& run : runs) {
        QList<QPointF> positions = run.positions();
        for (QPointF& position : positions)
            position.ry() += shift;
        run.setPositions(positions);
    }
    return runs;
}

LaidLine singleLine(const QString& text, const QFont& font, double ascent) {
    QTextLayout layout(text, font);
    // At kWidestLine width the text stays on one line; callers pass it without separators, so
    // nothing breaks it.
    layout.setTextOption(optionFor(LineBreakMode::Clip));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // When no line is made, the result keeps the text with width 0 and no glyphs.
    if (line.isValid())
        line.setLineWidth(kWidestLine);
    layout.endLayout();
    LaidLine laid;
    laid.text = text;
    if (line.isValid()) {
        laid.width = line.naturalTextWidth();
        laid.glyphs = glyphsOnBaseline(line, ascent);
    }
    return laid;
}

// Lines of the text within the width, as many as the height and the line limit
// allow (at least one); the last one carries the rest of the text in the
// truncating and clipping modes.
TextLines layOutAfresh(const std::string& utf8, const Font& font, Size within, LineBreakMode mode,
                       int numberOfLines) {
    TextLines result;
    const QFont qfont = font.qfont();
    result.lineHeight = font.lineHeight();
    result.ascent = font.ascender();
    const QString text = paragraphsOf(utf8);
    // Empty text yields no lines, which callers answer as size {0, 0}.
    if (text.isEmpty())
        return result;

    const double width = std::clamp(within.width, 0.0, kWidestLine);
    // Example: height 50 with lineHeight 16 gives floor(3.125) = 3 lines; the 1e-6 keeps 48/16
    // from falling just under 3. The result is at least 1, even in a rect shorter than a line.
    int maxLines =
        std::max(1, int(std::floor(std::min(within.height, kWidestLine) / result.lineHeight + 1e-6)));
    if (numberOfLines > 0)
        maxLines = std::min(maxLines, numberOfLines);

    QTextLayout layout(text, qfont);
    layout.setTextOption(optionFor(mode));
    layout.beginLayout();
    std::vector<QTextLine> lines;
    // Lines stop at maxLines and later text stays unlaid, which textRemains detects below.
    while (int(lines.size()) < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        lines.push_back(line);
    }
    layout.endLayout();

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QTextLine& line = lines[i];
        const int start = line.textStart();
        const bool last = i + 1 == lines.size();
        const bool textRemains = start + line.textLength() < text.size();
        LaidLine laid;
        // In Clip mode the last line shows the rest up to the next paragraph break, unwrapped, and
        // the painter's clip cuts it; with no later break, left(-1) keeps all of it.
        if (last && textRemains && mode == LineBreakMode::Clip) {
            const QString rest = text.mid(start);
            laid = singleLine(withoutLineEnd(rest.left(rest.indexOf(QChar::LineSeparator))), qfont,
                              result.ascent);
        } else if (last && textRemains && truncates(mode)) {
            // In the truncating modes, all remaining paragraphs are joined with spaces, whitespace
            // is collapsed, and the result is elided to the width with an ellipsis.
            QString rest = text.mid(start);
            rest.replace(QChar::LineSeparator, QChar(' '));
            const QString elided =
                QFontMetricsF(qfont).elidedText(rest.simplified(), elideModeFor(mode), width);
            laid = singleLine(elided, qfont, result.ascent);
        } else {
            laid.text = withoutLineEnd(text.mid(start, line.textLength()));
            laid.width = line.naturalTextWidth();
            laid.glyphs = glyphsOnBaseline(line, result.ascent);
        }
        // Capping keeps an unwrapped Clip line from reporting more than the bounds and from
        // shifting centred or right-aligned lines left of the rect.
        laid.width = std::min(laid.width, width);
        result.widest = std::max(result.widest, laid.width);
        result.lines.push_back(std::move(laid));
    }
    return result;
}

// Labels draw the same text frame after frame, so each thread keeps recent
// layouts (glyph runs are implicitly shared, so a copy is cheap).
TextLines layOut(const std::string& utf8, const Font& font, Size within, LineBreakMode mode,
                 int numberOfLines) {
    // The key is the text, a NUL, the font name, a NUL, then the raw bytes of five doubles: point
    // size, width, height, mode and line count.
    thread_local std::unordered_map<std::string, TextLines> cache;
    std::string key;
    key.reserve(utf8.size() + font.name().size() + 64);
    key.append(utf8).push_back('\0');
    key.append(font.name()).push_back('\0');
    for (double value : {font.pointSize(), within.width, within.height, double(mode), double(numberOfLines)})
        key.append(reinterpret_cast<const char*>(&value), sizeof value);
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    // At 1024 entries the whole map is dropped rather than evicting one entry, which bounds each
    // thread's memory.
    if (cache.size() >= 1024)
        cache.clear();
    // The entry is returned by copy, so a later clear cannot leave a caller holding a dangling
    // reference.
    return cache.emplace(std::move(key), layOutAfresh(utf8, font, within, mode, numberOfLines)).first->second;
}

} // namespace

Size sizeWithFont(const std::string& text, const Font& font) {
    // With no bound, the width is clamped to kWidestLine, so WordWrap breaks only at paragraph
    // breaks.
    return sizeWithFont(text, font, {kUnboundedTextExtent, kUnboundedTextExtent}, LineBreakMode::WordWrap, 0);
}

Size sizeWithFont(const std::string& text, const Font& font, Size constrainedToSize,
                  LineBreakMode lineBreakMode, int numberOfLines) {
    const TextLines laid = layOut(text, font, constrainedToSize, lineBreakMode, numberOfLines);
    if (laid.lines.empty())
        return {0, 0};
    // Example: widest 101.3 and three lines of 14.5 answer {102, 44}.
    return {std::ceil(laid.widest), std::ceil(laid.lines.size() * laid.lineHeight)};
}

std::vector<std::string> linesOfText(const std::string& text, const Font& font, Size constrainedToSize,
                                     LineBreakMode lineBreakMode, int numberOfLines) {
    std::vector<std::string> lines;
    for (const LaidLine& line : layOut(text, font, constrainedToSize, lineBreakMode, numberOfLines).lines)
        lines.push_back(line.text.toStdString());
    return lines;
}

Size drawTextInRect(QPainter& painter, const std::string& text, const Rect& inRect, const TextStyle& style) {
    const Rect rect = inRect.standardized();
    const TextLines laid = layOut(text, style.font, rect.size, style.lineBreakMode, style.numberOfLines);
    if (laid.lines.empty())
        return {0, 0};
    // In an unbounded rect, alignment is taken against the widest line, so lines centre within the
    // text's own block.
    const double available = rect.size.width >= kWidestLine ? laid.widest : rect.size.width;

    painter.save();
    painter.setFont(style.font.qfont());
    // A clip is set only for Clip mode in a bounded rect; IntersectClip keeps any clip the painter
    // already has.
    if (style.lineBreakMode == LineBreakMode::Clip && rect.size.width < kWidestLine &&
        rect.size.height < kWidestLine)
        painter.setClipRect(toQt(rect), Qt::IntersectClip);
    // Each line's x moves by its alignment, and y steps by lineHeight from the rect's top, where
    // the glyph runs already sit at the ascent.
    auto drawLines = [&](const Color& color, Size offset) {
        painter.setPen(toQt(color));
        double y = rect.origin.y + offset.height;
        for (const LaidLine& line : laid.lines) {
            double x = rect.origin.x + offset.width;
            if (style.alignment == TextAlignment::Center)
                x += (available - line.width) / 2;
            else if (style.alignment == TextAlignment::Right)
                x += available - line.width;
            for (const QGlyphRun& run : line.glyphs)
                painter.drawGlyphRun(QPointF(x, y), run);
            y += laid.lineHeight;
        }
    };
    // The shadow is drawn first so the text covers it.
    if (style.shadowColor)
        drawLines(*style.shadowColor, style.shadowOffset);
    drawLines(style.color, {0, 0});
    // Restoring undoes the font, pen and clip set above.
    painter.restore();
    return {std::ceil(laid.widest), std::ceil(laid.lines.size() * laid.lineHeight)};
}

Size drawTextAtPoint(QPainter& painter, const std::string& text, Point atPoint, const Font& font,
                     const Color& color) {
    TextStyle style;
    style.font = font;
    style.color = color;
    // An unbounded rect means no clip and no wrapping; the default TextStyle is left-aligned with
    // no shadow.
    return drawTextInRect(painter, text, Rect(atPoint, {kUnboundedTextExtent, kUnboundedTextExtent}), style);
}

} // namespace platform
