#include "platform/graphics/TextDrawing.h"

#include "platform/graphics/QtConversions.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {

// QTextLayout works in 26.6 fixed point, so "unbounded" must stay well inside it.
constexpr double kWidestLine = 1.0e6;

struct LaidLine {
    QString text;
    double width = 0;
};

struct TextLines {
    std::vector<LaidLine> lines;
    double lineHeight = 0;
    double ascent = 0;
    double widest = 0;
};

QString paragraphsOf(const std::string& text) {
    QString result = QString::fromStdString(text);
    result.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    result.replace(QChar('\n'), QChar::LineSeparator);
    result.replace(QChar('\r'), QChar::LineSeparator);
    return result;
}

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
    default:
        return Qt::ElideRight;
    }
}

bool truncates(LineBreakMode mode) {
    return mode == LineBreakMode::HeadTruncation || mode == LineBreakMode::TailTruncation ||
           mode == LineBreakMode::MiddleTruncation;
}

// Lines of the text within the width, as many as the height and the line limit
// allow (at least one); the last one carries the rest of the text in the
// truncating and clipping modes.
TextLines layOut(const std::string& utf8, const Font& font, Size within, LineBreakMode mode,
                 int numberOfLines) {
    TextLines result;
    const QFont qfont = font.qfont();
    const QFontMetricsF metrics(qfont);
    result.lineHeight = metrics.lineSpacing();
    result.ascent = metrics.ascent();
    const QString text = paragraphsOf(utf8);
    if (text.isEmpty())
        return result;

    const double width = std::clamp(within.width, 0.0, kWidestLine);
    int maxLines =
        std::max(1, int(std::floor(std::min(within.height, kWidestLine) / result.lineHeight + 1e-6)));
    if (numberOfLines > 0)
        maxLines = std::min(maxLines, numberOfLines);

    QTextLayout layout(text, qfont);
    QTextOption option;
    option.setWrapMode(mode == LineBreakMode::CharacterWrap ? QTextOption::WrapAnywhere
                                                            : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    std::vector<std::pair<int, int>> spans;
    while (int(spans.size()) < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        spans.emplace_back(line.textStart(), line.textLength());
    }
    layout.endLayout();

    for (std::size_t i = 0; i < spans.size(); ++i) {
        const auto [start, length] = spans[i];
        LaidLine laid;
        laid.text = withoutLineEnd(text.mid(start, length));
        const bool last = i + 1 == spans.size();
        const bool textRemains = start + length < text.size();
        if (last && textRemains && (truncates(mode) || mode == LineBreakMode::Clip)) {
            QString rest = text.mid(start);
            if (mode == LineBreakMode::Clip) {
                laid.text = withoutLineEnd(rest.left(rest.indexOf(QChar::LineSeparator)));
            } else {
                rest.replace(QChar::LineSeparator, QChar(' '));
                laid.text = metrics.elidedText(rest.simplified(), elideModeFor(mode), width);
            }
        }
        laid.width = std::min(metrics.horizontalAdvance(laid.text), width);
        result.widest = std::max(result.widest, laid.width);
        result.lines.push_back(std::move(laid));
    }
    return result;
}

} // namespace

Size sizeWithFont(const std::string& text, const Font& font) {
    return sizeWithFont(text, font, {kUnboundedTextExtent, kUnboundedTextExtent}, LineBreakMode::WordWrap, 0);
}

Size sizeWithFont(const std::string& text, const Font& font, Size constrainedToSize,
                  LineBreakMode lineBreakMode, int numberOfLines) {
    const TextLines laid = layOut(text, font, constrainedToSize, lineBreakMode, numberOfLines);
    if (laid.lines.empty())
        return {0, 0};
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
    const double available = rect.size.width >= kWidestLine ? laid.widest : rect.size.width;

    painter.save();
    painter.setFont(style.font.qfont());
    if (style.lineBreakMode == LineBreakMode::Clip && rect.size.width < kWidestLine &&
        rect.size.height < kWidestLine)
        painter.setClipRect(toQt(rect), Qt::IntersectClip);
    auto drawLines = [&](const Color& color, Size offset) {
        painter.setPen(toQt(color));
        double y = rect.origin.y + offset.height;
        for (const LaidLine& line : laid.lines) {
            double x = rect.origin.x + offset.width;
            if (style.alignment == TextAlignment::Center)
                x += (available - line.width) / 2;
            else if (style.alignment == TextAlignment::Right)
                x += available - line.width;
            painter.drawText(QPointF(x, y + laid.ascent), line.text);
            y += laid.lineHeight;
        }
    };
    if (style.shadowColor)
        drawLines(*style.shadowColor, style.shadowOffset);
    drawLines(style.color, {0, 0});
    painter.restore();
    return {std::ceil(laid.widest), std::ceil(laid.lines.size() * laid.lineHeight)};
}

Size drawTextAtPoint(QPainter& painter, const std::string& text, Point atPoint, const Font& font,
                     const Color& color) {
    TextStyle style;
    style.font = font;
    style.color = color;
    return drawTextInRect(painter, text, Rect(atPoint, {kUnboundedTextExtent, kUnboundedTextExtent}), style);
}

} // namespace platform
