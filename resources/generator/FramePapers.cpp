// Frames to place pictures in and write around: the photo frames pack. The
// windows are quiet light grey so a placed photo covers them cleanly.
#include "resources/generator/PaperDesigns.h"
#include "resources/generator/Stationery.h"

#include <QLinearGradient>
#include <cstdint>

namespace scribora::generator {

namespace {

// The photo windows in all six designs use this grey, edged in windowEdge, whether drawn by
// photoWindow, fillTurned or fillRoundedRect.
const QColor window{232, 232, 229};
const QColor windowEdge{208, 208, 204};

// Fills that follow the painter's rotation (the canvas's own rules snap to
// the unrotated pixel grid).
void fillTurned(PaperCanvas& c, const QRectF& r, const QColor& colour) {
    QPainterPath path;
    path.addRect(r);
    c.fillPath(path, colour);
}

void photoWindow(PaperCanvas& c, const QRectF& r) {
    c.fillRect(r, window);
    c.frame(r, windowEdge, 1);
}

// A card with a photo window, turned by `degrees` about its centre.
void instantPhoto(PaperCanvas& c, QPointF centre, double degrees) {
    // The card is 360 by 420 and its window a 316-unit square inset 22 on three sides, leaving an
    // 82-unit strip at the bottom of the card.
    const double w = 360, h = 420;
    QPainter& p = c.painter();
    // Until restore() everything draws in the card's own frame with the origin at its centre,
    // which is why card starts at (-w/2, -h/2). Restoring keeps the turn out of later drawing.
    p.save();
    p.translate(centre);
    p.rotate(degrees);
    QRectF card(-w / 2, -h / 2, w, h);
    c.shadow(card, 8, 0.16);
    fillTurned(c, card, QColor(253, 253, 250));
    QRectF photo(card.left() + 22, card.top() + 22, w - 44, w - 44);
    // The edge is the window rectangle filled in windowEdge with the window filled 1 unit inside
    // it, rather than photoWindow's frame, so the edge turns with the card.
    fillTurned(c, photo, windowEdge);
    fillTurned(c, photo.adjusted(1, 1, -1, -1), window);
    p.restore();
}

void tape(PaperCanvas& c, QPointF centre, double degrees, const QColor& colour) {
    QPainter& p = c.painter();
    p.save();
    p.translate(centre);
    p.rotate(degrees);
    QPainterPath strip;
    // Torn ends: small zigzags at both short sides.
    const double w = 120, h = 34;
    // The strip is 120 by 34 about its own centre. Each short side is split into six steps of 34/6
    // that jut 4 out on odd steps, and the left side walks the same heights back up so the path
    // closes where it began.
    strip.moveTo(-w / 2, -h / 2);
    strip.lineTo(w / 2, -h / 2);
    for (int i = 1; i <= 6; ++i)
        strip.lineTo(w / 2 + (i % 2 ? 4 : 0), -h / 2 + i * h / 6);
    strip.lineTo(-w / 2, h / 2);
    for (int i = 5; i >= 0; --i)
        strip.lineTo(-w / 2 - (i % 2 ? 4 : 0), -h / 2 + i * h / 6);
    strip.closeSubpath();
    c.fillPath(strip, colour);
    p.restore();
}

void instant(PaperCanvas& c) {
    c.fill(QColor(238, 234, 226));
    instantPhoto(c, QPointF(W / 2 - 40, 250), -4);
    instantPhoto(c, QPointF(W / 2 + 44, 712), 3);
}

void gallery(PaperCanvas& c) {
    c.fill(QColor(242, 238, 230));
    // The frame sits 72 in from each page edge. The gradient runs along its diagonal, so the three
    // stops shade top-left to bottom-right.
    QRectF outer(72, 72, W - 144, H - 144);
    c.shadow(outer, 12, 0.25);
    // A gilded moulding: light on the top and left, darker below.
    QLinearGradient gold(outer.topLeft(), outer.bottomRight());
    gold.setColorAt(0, QColor(214, 178, 104));
    gold.setColorAt(0.5, QColor(184, 142, 70));
    gold.setColorAt(1, QColor(140, 100, 44));
    QPainterPath moulding;
    moulding.addRect(outer);
    c.painter().fillPath(moulding, gold);
    for (int i = 0; i < 3; ++i)
        c.frame(outer.adjusted(8 + i * 12, 8 + i * 12, -8 - i * 12, -8 - i * 12),
                i % 2 ? QColor(236, 206, 140) : QColor(120, 84, 36), 1.5);
    // The mat is 44 inside the frame and the window another 48 inside the mat: 164 from the page
    // edges in all.
    QRectF mat = outer.adjusted(44, 44, -44, -44);
    c.fillRect(mat, QColor(248, 244, 234));
    c.frame(mat, QColor(108, 76, 34), 2);
    photoWindow(c, mat.adjusted(48, 48, -48, -48));
}

void filmStrip(PaperCanvas& c) {
    c.fill(ink::paper);
    QRectF strip(W / 2 - 210, 0, 420, H);
    c.fillRect(strip, QColor(34, 34, 38));
    for (double y = 8; y < H; y += 28) {
        c.fillRoundedRect(QRectF(strip.left() + 14, y, 20, 14), 3, ink::paper);
        c.fillRoundedRect(QRectF(strip.right() - 34, y, 20, 14), 3, ink::paper);
    }
    // Four frames 208 high and 232 apart from y 24 leave 24-unit bars of film between them, and
    // the last ends at 928. Each is 316 wide, 52 in from both strip edges.
    for (int i = 0; i < 4; ++i)
        c.fillRoundedRect(QRectF(strip.left() + 52, 24 + i * 232, strip.width() - 104, 208), 4, window);
}

void scrapbook(PaperCanvas& c) {
    c.fill(ink::kraft);
    struct Mat {
        QRectF rect;
        double degrees;
    };
    // Each rectangle is centred on the origin, so the rotation below turns it about its own
    // middle.
    const Mat mats[] = {
        {QRectF(-170, -130, 340, 260), -5},
        {QRectF(-150, -190, 300, 380), 4},
        {QRectF(-180, -120, 360, 240), -2},
    };
    const QPointF centres[] = {QPointF(250, 200), QPointF(530, 480), QPointF(270, 760)};
    const QColor tapes[] = {QColor(236, 170, 160, 190), QColor(150, 196, 206, 190),
                            QColor(240, 214, 130, 190)};
    for (int i = 0; i < 3; ++i) {
        QPainter& p = c.painter();
        p.save();
        p.translate(centres[i]);
        p.rotate(mats[i].degrees);
        c.shadow(mats[i].rect, 6, 0.18);
        fillTurned(c, mats[i].rect, QColor(252, 250, 244));
        fillTurned(c, mats[i].rect.adjusted(16, 16, -16, -16), window);
        p.restore();
        // Tape positions add the unrotated corner offsets to the centre, so each strip lands near
        // a top corner and leans ±40 degrees plus the mat's tilt. The right strip takes the next
        // colour in the list, so mat 2 pairs tapes[2] with tapes[0].
        tape(c, centres[i] + QPointF(mats[i].rect.left() + 10, mats[i].rect.top() + 6), -40 + mats[i].degrees,
             tapes[i]);
        tape(c, centres[i] + QPointF(mats[i].rect.right() - 10, mats[i].rect.top() + 6), 40 + mats[i].degrees,
             tapes[(i + 1) % 3]);
    }
}

void postcard(PaperCanvas& c) {
    c.fill(QColor(250, 247, 238));
    // The picture side above, the writing side below.
    photoWindow(c, QRectF(48, 48, W - 96, 400));
    const QColor line(196, 186, 170);
    c.vline(W / 2, 520, 900, line);
    c.ruledLines(QRectF(64, 560, W / 2 - 96, 320), 40, QColor(222, 214, 200));
    for (int i = 0; i < 4; ++i)
        c.hline(W / 2 + 32, W - 64, 720 + i * 48, line);
    QRectF stamp(W - 64 - 96, 520, 96, 116);
    c.painter().save();
    c.painter().setPen(QPen(line, 1.5, Qt::DashLine));
    c.painter().drawRect(stamp);
    c.painter().restore();
    // Air-mail border.
    for (double x = 0; x < W; x += 48) {
        // Each stripe is a parallelogram 20 wide and 12 deep, slanting 12 to the right and
        // repeating every 48. The parity of x / 48 alternates the two colours. The bottom copy,
        // moved to H - 12, swaps them, so the stripe at x = 0 is one colour on top and the other
        // below.
        QPainterPath stripe;
        stripe.moveTo(x, 0);
        stripe.lineTo(x + 20, 0);
        stripe.lineTo(x + 32, 12);
        stripe.lineTo(x + 12, 12);
        stripe.closeSubpath();
        c.fillPath(stripe, (static_cast<int>(x) / 48) % 2 ? QColor(70, 110, 170) : QColor(200, 70, 60));
        c.fillPath(stripe.translated(0, H - 12),
                   (static_cast<int>(x) / 48) % 2 ? QColor(200, 70, 60) : QColor(70, 110, 170));
    }
}

void collage(PaperCanvas& c) {
    c.fill(QColor(236, 236, 232));
    const double gap = 20, margin = 40;
    double w = (W - 2 * margin - gap) / 2, h = (H - 2 * margin - 2 * gap) / 3;
    for (int i = 0; i < 6; ++i) {
        // i % 2 picks the column and i / 2 the row, so cells run left to right, then down. For
        // example, i = 3 is column 1, row 1.
        QRectF cell(margin + (i % 2) * (w + gap), margin + (i / 2) * (h + gap), w, h);
        c.shadow(cell, 5, 0.12);
        c.fillRect(cell, QColor(253, 253, 251));
        photoWindow(c, cell.adjusted(12, 12, -12, -12));
    }
}

} // namespace

std::vector<PaperDesign> photoFramePapers() {
    return {
        {"01_Instant", instant},     {"02_Gallery", gallery},   {"03_Film Strip", filmStrip},
        {"04_Scrapbook", scrapbook}, {"05_Postcard", postcard}, {"06_Collage", collage},
    };
}

} // namespace scribora::generator
