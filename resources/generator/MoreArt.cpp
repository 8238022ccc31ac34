/*
 * Draws the More screen's promotion cards. promoButton lays out a shadowed cream card, picks a
 * glyph path for the promo, embosses it in that promo's colour, then word-wraps the promo's
 * caption beside or below it. Each glyph builder takes the square glyph box and returns one path,
 * with holes cut by path subtraction, so promoButton can emboss every glyph the same way. The
 * card's aspect alone chooses the layout: wider than tall puts the glyph at the left and the text
 * to its right; otherwise the glyph sits above the text.
 */
#include "resources/generator/MoreArt.h"

#include "resources/generator/ArtKit.h"
#include "resources/generator/IconGlyphs.h"

#include <QFont>

namespace scribora::generator::more {

namespace {

// The parts stack down the box by fractions of its height: the bow loops from 2% to 28%, the lid
// from 28% to 48%, and the body from 48% to 100%. The body is inset 7% on each side. The ribbon
// shapes are cut out of the box, and the result is then united with art::outlined(ribbon, 2).
QPainterPath giftBox(const QRectF& box) {
    QPainterPath path;
    const double w = box.width();
    const double h = box.height();
    const QRectF lid(box.left(), box.top() + h * 0.28, w, h * 0.2);
    const QRectF body(box.left() + w * 0.07, lid.bottom(), w * 0.86, h * 0.52);
    path.addRect(lid);
    path.addRect(body);
    QPainterPath ribbon;
    ribbon.addRect(QRectF(box.center().x() - w * 0.07, lid.top(), w * 0.14, body.bottom() - lid.top()));
    // The bow: two loops above the lid.
    ribbon.addEllipse(QRectF(box.center().x() - w * 0.36, box.top() + h * 0.02, w * 0.34, h * 0.26));
    // Both loops start 2% below the top and are 26% tall, so they end exactly at the lid's top
    // edge, at 28%.
    ribbon.addEllipse(QRectF(box.center().x() + w * 0.02, box.top() + h * 0.02, w * 0.34, h * 0.26));
    return path.subtracted(ribbon).united(art::outlined(ribbon, 2));
}

// The rounded body takes the top 75% of the box and the tail takes the rest. The corner radius is
// 18% of the width in both directions.
QPainterPath speechBubble(const QRectF& box) {
    QPainterPath path;
    const QRectF body(box.left(), box.top(), box.width(), box.height() * 0.75);
    path.addRoundedRect(body, box.width() * 0.18, box.width() * 0.18);
    QPainterPath tail;
    // The tail starts 2 above the body's bottom edge, so the triangle overlaps the body and the
    // union joins them into one outline.
    tail.moveTo(body.left() + body.width() * 0.22, body.bottom() - 2);
    tail.lineTo(body.left() + body.width() * 0.16, box.bottom());
    tail.lineTo(body.left() + body.width() * 0.44, body.bottom() - 2);
    tail.closeSubpath();
    path = path.united(tail);
    // Three lines of text cut out of it.
    QPainterPath lines;
    for (int i = 0; i < 3; ++i) {
        // Bars sit at 26%, 46% and 66% of the body height. Each is 3 tall. The last is cut to 40%
        // of the width, against 64% for the first two, like a short closing line.
        const double y = body.top() + body.height() * (0.26 + 0.2 * i);
        lines.addRoundedRect(
            QRectF(body.left() + body.width() * 0.18, y, body.width() * (i == 2 ? 0.4 : 0.64), 3), 1.5, 1.5);
    }
    return path.subtracted(lines);
}

QPainterPath questionBubble(const QRectF& box) {
    QPainterPath bubble;
    // The ellipse leaves off the bottom 8% of the box, so its centre is 4% of the height above the
    // box centre.
    bubble.addEllipse(box.adjusted(0, 0, 0, -box.height() * 0.08));
    QPainterPath mark;
    QFont font("DejaVu Sans");
    font.setBold(true);
    font.setPixelSize(int(box.height() * 0.62));
    mark.addText(0, 0, font, "?");
    const QRectF markBox = mark.boundingRect();
    // The text path is built at the origin and then moved so its bounds are centred. The extra 4%
    // upward shift matches the ellipse's raised centre.
    mark.translate(box.center() - markBox.center() - QPointF(0, box.height() * 0.04));
    return bubble.subtracted(mark);
}

const char* caption(Promo promo) {
    switch (promo) {
    case Promo::Gift:
        return "Gift this App";
    case Promo::TellFriend:
        return "Tell a Friend";
    case Promo::Tweet:
        return "Tweet about us";
    case Promo::Contact:
        return "Contact us";
    }
    // Reached only for a value outside the four listed promos.
    return "";
}

QColor glyphColor(Promo promo) {
    switch (promo) {
    case Promo::Gift:
        return QColor(181, 82, 59);
    case Promo::TellFriend:
        return QColor(47, 79, 122);
    case Promo::Tweet:
        return QColor(64, 132, 176);
    case Promo::Contact:
        return QColor(107, 74, 38);
    }
    return art::tone::ink();
}

} // namespace

// Example for a 172 × 196 upright card. The card spans (4, 3) to (168, 190), which is 164 × 187.
// The glyph is 82 square at (45, 21). The caption box starts at y 113 and is 71 tall. The extra 6
// at the bottom leaves room for the shadow, which is offset 2 down.
void promoButton(QPainter& p, QSizeF size, Promo promo) {
    const QRectF card = QRectF(QPointF(0, 0), size).adjusted(4, 3, -4, -6);
    const QPainterPath outline = art::roundedRect(card, 12);
    art::softShadow(p, outline, QPointF(0, 2), 4, 60);
    art::fillLook(p, outline,
                  art::Look{art::tone::cream(), QColor(236, 224, 200), QColor(160, 128, 90),
                            QColor(255, 255, 255, 160)});

    const bool wide = size.width() > size.height();
    const double glyphSize = wide ? card.height() * 0.56 : card.width() * 0.5;
    const QRectF glyphBox =
        wide ? QRectF(card.left() + 16, card.center().y() - glyphSize / 2, glyphSize, glyphSize)
             : QRectF(card.center().x() - glyphSize / 2, card.top() + 18, glyphSize, glyphSize);
    QPainterPath glyphPath;
    switch (promo) {
    case Promo::Gift:
        glyphPath = giftBox(glyphBox);
        break;
    case Promo::TellFriend:
        glyphPath = glyph::envelope(glyphBox);
        break;
    case Promo::Tweet:
        glyphPath = speechBubble(glyphBox);
        break;
    case Promo::Contact:
        glyphPath = questionBubble(glyphBox);
        break;
    }
    art::embossedGlyph(p, glyphPath, glyphColor(promo), 1);

    QFont font("DejaVu Sans");
    font.setBold(true);
    font.setPixelSize(wide ? 17 : 18);
    p.setFont(font);
    p.setPen(art::tone::ink());
    const QRectF textBox =
        wide ? QRectF(glyphBox.right() + 10, card.top(), card.right() - glyphBox.right() - 16, card.height())
             : QRectF(card.left() + 6, glyphBox.bottom() + 10, card.width() - 12,
                      card.bottom() - glyphBox.bottom() - 16);
    p.drawText(textBox, Qt::AlignCenter | Qt::TextWordWrap, caption(promo));
}

} // namespace scribora::generator::more
