/*
 * Draws the tutorial pictures: scene() picks one drawing routine for each Scene value, and each
 * routine starts with tablet(), which paints the device and returns its screen rectangle for
 * placing everything else. Helpers such as bar, grid, page, finger and arrow then paint layers in
 * order, so later calls cover earlier ones, and the dimming overlays depend on this. The helpers
 * set the pen and brush they need before drawing and never restore them. card() paints a framed
 * cream backing by itself.
 */
#include "resources/generator/TutorialArt.h"

#include "resources/generator/ArtKit.h"
#include "resources/generator/IconGlyphs.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <cmath>

namespace scribora::generator::tutorial {

namespace {

const QColor kWalnut(112, 76, 48);
const QColor kWalnutDark(74, 48, 28);
const QColor kBrick(178, 52, 40);
const QColor kSlate(70, 104, 150);
const QColor kPaper(253, 250, 240);
const QColor kRule(150, 180, 210);

// A tablet lying across the scene; answers its screen.
QRectF tablet(QPainter& p, QSizeF size) {
    // The body is 300 wide, centred, with 14 free above and below; the screen is inset 16 on each
    // side, so it is 268 wide and size.height() - 60 tall.
    const QRectF body(size.width() / 2 - 150, 14, 300, size.height() - 28);
    // The shadow is painted before the body so the body lies on top of it.
    art::softShadow(p, art::roundedRect(body, 18), QPointF(0, 3), 6, 60);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(44, 44, 48));
    p.drawPath(art::roundedRect(body, 18));
    const QRectF screen = body.adjusted(16, 16, -16, -16);
    p.setBrush(QColor(96, 66, 42)); // the library's wood behind everything
    p.drawRect(screen);
    return screen;
}

void bar(QPainter& p, const QRectF& screen, double height = 14) {
    // The gradient spans only the bar's own height, so taller bars (20 or 26) still fade fully to
    // dark walnut at their bottom edge.
    QLinearGradient g(0, screen.top(), 0, screen.top() + height);
    g.setColorAt(0, QColor(140, 100, 68));
    g.setColorAt(1, kWalnutDark);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRect(QRectF(screen.left(), screen.top(), screen.width(), height));
}

void notebook(QPainter& p, const QRectF& r, const QColor& binding = kBrick) {
    art::softShadow(p, art::roundedRect(r, 2), QPointF(1, 2), 3, 50);
    p.setPen(QPen(QColor(180, 170, 150), 0.8));
    p.setBrush(kPaper);
    p.drawRect(r);
    p.setPen(Qt::NoPen);
    p.setBrush(binding);
    // The binding takes the left 12% of the cover; the rules start at 20% of the width so they
    // clear it.
    p.drawRect(QRectF(r.left(), r.top(), r.width() * 0.12, r.height()));
    p.setPen(QPen(kRule, 0.8));
    // Rules begin 20% down and step by an eighth of the height while they stay more than 4 above
    // the bottom: for height 80 that gives six rules, at 16, 26, 36, 46, 56 and 66 below the top.
    for (double y = r.top() + r.height() * 0.2; y < r.bottom() - 4; y += r.height() / 8) {
        p.drawLine(QPointF(r.left() + r.width() * 0.2, y), QPointF(r.right() - 4, y));
    }
}

void page(QPainter& p, const QRectF& r) {
    p.setPen(QPen(QColor(190, 180, 160), 1));
    p.setBrush(kPaper);
    p.drawRect(r);
    p.setPen(QPen(kRule, 0.8));
    // Rules every 12, starting 18 below the top and stopping 6 above the bottom, inset 8 at each
    // side.
    for (double y = r.top() + 18; y < r.bottom() - 6; y += 12) {
        p.drawLine(QPointF(r.left() + 8, y), QPointF(r.right() - 8, y));
    }
}

void grid(QPainter& p, const QRectF& area, int columns, int rows) {
    // Splits the area into equal cells and draws a notebook in each, inset 18% at the sides, 10%
    // at the top and 12% at the bottom; with an area 256 wide and 3 columns, each cell is about
    // 85.3 wide and each notebook about 54.6.
    const double w = area.width() / columns;
    const double h = area.height() / rows;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QRectF cell(area.left() + column * w, area.top() + row * h, w, h);
            notebook(p, cell.adjusted(w * 0.18, h * 0.1, -w * 0.18, -h * 0.12));
        }
    }
}

// A fingertip seen from above, with rings where it presses.
void finger(QPainter& p, QPointF at, bool rings = true) {
    if (rings) {
        p.setBrush(Qt::NoBrush);
        // Two rings at radius 19 and 26 fade from alpha 120 to 70; they are drawn before the tip
        // so the tip covers their centre.
        for (int i = 1; i <= 2; ++i) {
            p.setPen(QPen(QColor(255, 255, 255, 170 - i * 50), 2));
            p.drawEllipse(at, 12.0 + i * 7, 12.0 + i * 7);
        }
    }
    p.setPen(QPen(QColor(150, 100, 80), 1));
    p.setBrush(QColor(238, 196, 170, 235));
    p.drawEllipse(at, 11, 11);
}

void arrow(QPainter& p, QPointF from, QPointF to, const QColor& color = QColor(255, 255, 255, 230)) {
    p.setPen(QPen(color, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    // The head's tip lies 6 past `to` along the line; its two back corners sit 12 away at ±2.5
    // radians, which points them backwards (cos 2.5 ≈ -0.8), so the head straddles the end of the
    // shaft.
    const double angle = std::atan2(to.y() - from.y(), to.x() - from.x());
    QPainterPath head;
    head.moveTo(to + QPointF(std::cos(angle) * 6, std::sin(angle) * 6));
    head.lineTo(to + QPointF(std::cos(angle + 2.5) * 12, std::sin(angle + 2.5) * 12));
    head.lineTo(to + QPointF(std::cos(angle - 2.5) * 12, std::sin(angle - 2.5) * 12));
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(head);
}

// A round button with a white glyph from the icon set (drawn, never a font's).
void roundIcon(QPainter& p, QPointF at, double radius, const QColor& fill,
               QPainterPath (*glyph)(const QRectF&)) {
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(fill);
    p.drawEllipse(at, radius, radius);
    // The glyph fills a square of 1.2 × radius centred on the button, leaving a rim of 0.4 ×
    // radius.
    const double half = radius * 0.6;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(glyph(QRectF(at.x() - half, at.y() - half, half * 2, half * 2)));
}

// Adapts glyph::cross to the one-argument pointer type that roundIcon takes, fixing its second
// argument at 0.25.
QPainterPath crossGlyph(const QRectF& box) {
    return glyph::cross(box, 0.25);
}

void padlock(QPainter& p, QPointF at, double size) {
    p.setPen(QPen(QColor(90, 90, 96), size * 0.16));
    p.setBrush(Qt::NoBrush);
    // drawArc takes angles in sixteenths of a degree, so 0 to 180 * 16 draws the upper half circle
    // as the shackle above the body.
    p.drawArc(QRectF(at.x() - size * 0.3, at.y() - size * 0.75, size * 0.6, size * 0.7), 0, 180 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(214, 168, 60));
    p.drawRoundedRect(QRectF(at.x() - size * 0.45, at.y() - size * 0.4, size * 0.9, size * 0.7), 3, 3);
    p.setBrush(kWalnutDark);
    p.drawEllipse(QPointF(at.x(), at.y() - size * 0.08), size * 0.08, size * 0.08);
}

void drawLibrary(QPainter& p, QSizeF size) {
    const QRectF screen = tablet(p, size);
    bar(p, screen);
    grid(p, screen.adjusted(6, 20, -6, -4), 3, 3);
}

void drawHeldNotebook(QPainter& p, QSizeF size) {
    const QRectF screen = tablet(p, size);
    bar(p, screen);
    grid(p, screen.adjusted(6, 20, -6, -4), 3, 3);
    // Repeats the library scene, then shades everything below the 14-tall bar and draws a lifted
    // notebook over the shade, with two slate buttons, a brick cross on its top-left corner and a
    // pressing finger below its centre.
    const QRectF held(screen.center().x() - 36, screen.top() + 70, 72, 92);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawRect(screen.adjusted(0, 14, 0, 0));
    notebook(p, held);
    roundIcon(p, held.center() + QPointF(-16, 0), 10, kSlate, glyph::gear);
    roundIcon(p, held.center() + QPointF(16, 0), 10, kSlate, glyph::padlock);
    roundIcon(p, held.topLeft(), 8, kBrick, crossGlyph);
    finger(p, held.center() + QPointF(8, 36));
}

void drawSearchPullDown(QPainter& p, QSizeF size) {
    const QRectF screen = tablet(p, size);
    bar(p, screen);
    // An 18-tall field under the bar, with a magnifier drawn as a circle and a short handle; the
    // grid moves down to 44 to make room for it.
    const QRectF field(screen.left() + 10, screen.top() + 20, screen.width() - 20, 18);
    p.setPen(QPen(QColor(120, 110, 100), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(field, 9, 9);
    p.setPen(QPen(QColor(130, 130, 130), 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(field.left() + 11, field.center().y() - 1), 4, 4);
    p.drawLine(QPointF(field.left() + 14, field.center().y() + 2),
               QPointF(field.left() + 17, field.center().y() + 5));
    grid(p, screen.adjusted(6, 44, -6, -4), 3, 2);
    // A finger without rings and an arrow from 126 to 180 below the screen top show a downward
    // drag.
    finger(p, QPointF(screen.center().x(), screen.top() + 110), false);
    arrow(p, QPointF(screen.center().x(), screen.top() + 126),
          QPointF(screen.center().x(), screen.top() + 180));
}

void drawToolBar(QPainter& p, QSizeF size) {
    const QRectF screen = tablet(p, size);
    // The page is drawn before the 26-tall bar so the bar sits on top; four slanted tool strokes
    // sit 30 apart from 60 in, and the first is drawn wider and gold as the chosen one.
    page(p, screen.adjusted(0, 26, 0, 0));
    bar(p, screen, 26);
    const double y = screen.top() + 13;
    for (int i = 0; i < 4; ++i) {
        const QPointF at(screen.left() + 60 + i * 30, y);
        const bool chosen = i == 0;
        p.setPen(QPen(chosen ? QColor(255, 214, 120) : QColor(210, 190, 170), chosen ? 4 : 3, Qt::SolidLine,
                      Qt::RoundCap));
        p.drawLine(at + QPointF(-7, 7), at + QPointF(7, -7));
    }
    p.setPen(QPen(QColor(255, 240, 80, 160), 8, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(screen.left() + 30, screen.top() + 80),
               QPointF(screen.right() - 40, screen.top() + 80));
    p.setPen(QPen(QColor(30, 40, 120), 2, Qt::SolidLine, Qt::RoundCap));
    QPainterPath scribble;
    scribble.moveTo(screen.left() + 30, screen.top() + 120);
    // Eight quadratic pieces whose control points alternate between 100 and 140 around the 120
    // base line, each ending 24 right of the last, draw a wave that ends at left + 220.
    for (int i = 0; i < 8; ++i) {
        scribble.quadTo(screen.left() + 40 + i * 24, screen.top() + (i % 2 ? 100 : 140),
                        screen.left() + 52 + i * 24, screen.top() + 120);
    }
    p.drawPath(scribble);
    finger(p, QPointF(screen.left() + 66, y + 20));
}

void drawTextBox(QPainter& p, QSizeF size) {
    const QRectF screen = tablet(p, size);
    page(p, screen.adjusted(0, 20, 0, 0));
    bar(p, screen, 20);
    roundIcon(p, QPointF(screen.right() - 16, screen.top() + 10), 8, kSlate, glyph::letterT);
    const QRectF box(screen.left() + 40, screen.top() + 50, 150, 60);
    p.setPen(QPen(kSlate, 1.5, Qt::DashLine));
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawRect(box);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 40, 120));
    p.drawPath(glyph::textLines(box.adjusted(20, 8, -20, -8), 0));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 66));
    const QRectF keyboard(screen.left(), screen.bottom() - 80, screen.width(), 80);
    p.drawRect(keyboard);
    p.setBrush(QColor(200, 200, 206));
    // Three rows of ten 22×18 keys on a 26.5 pitch; the last key ends 6 + 9 × 26.5 + 22 = 266.5
    // in, inside the 268-wide screen.
    for (int row = 0; row < 3; ++row) {
        for (int key = 0; key < 10; ++key) {
            p.drawRoundedRect(QRectF(keyboard.left() + 6 + key * 26.5, keyboard.top() + 8 + row * 24, 22, 18),
                              3, 3);
        }
    }
    finger(p, box.bottomRight(), true);
}

void drawPinch(QPainter& p, QSizeF size) {
    const QRectF screen = tablet(p, size);
    page(p, screen);
    const QPointF c = screen.center();
    // Both arrows run outward along the same diagonal, starting about 17 from the centre, with a
    // finger on each, showing two touches moving apart.
    arrow(p, c + QPointF(-12, 12), c + QPointF(-70, 70), kSlate);
    arrow(p, c + QPointF(12, -12), c + QPointF(70, -70), kSlate);
    finger(p, c + QPointF(-30, 30));
    finger(p, c + QPointF(30, -30));
}

void drawPageArrows(QPainter& p, QSizeF size) {
    const QRectF screen = tablet(p, size);
    page(p, screen);
    // side takes -1 and then 1; it picks the left or right edge and flips the short arrow so each
    // one points outward.
    for (int side = -1; side <= 1; side += 2) {
        const QPointF at(side < 0 ? screen.left() + 16 : screen.right() - 16, screen.center().y());
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 120));
        p.drawEllipse(at, 12, 12);
        arrow(p, at - QPointF(side * 4, 0), at + QPointF(side * 4, 0));
    }
    const QPointF c = screen.center();
    // Two ringless fingers right of centre and a long leftward arrow show a two-finger move to the
    // left.
    finger(p, c + QPointF(40, -14), false);
    finger(p, c + QPointF(40, 14), false);
    arrow(p, c + QPointF(20, 0), c + QPointF(-60, 0), kSlate);
}

void drawPasscode(QPainter& p, QSizeF size) {
    const QRectF screen = tablet(p, size);
    bar(p, screen);
    grid(p, screen.adjusted(6, 20, -6, -4), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 110));
    // Unlike the held-notebook scene, this shade covers the whole screen, bar included.
    p.drawRect(screen);
    const QRectF panel(screen.center().x() - 90, screen.top() + 40, 180, 150);
    p.setBrush(QColor(52, 46, 42));
    p.drawRoundedRect(panel, 10, 10);
    padlock(p, QPointF(panel.center().x(), panel.top() + 44), 36);
    // Four code places, the first three filled with a dot.
    for (int i = 0; i < 4; ++i) {
        const QRectF place(panel.left() + 22 + i * 36, panel.top() + 80, 28, 28);
        p.setPen(QPen(QColor(20, 20, 20), 1));
        p.setBrush(QColor(240, 236, 228));
        p.drawRoundedRect(place, 4, 4);
        if (i < 3) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(30, 30, 30));
            p.drawEllipse(place.center(), 5, 5);
        }
    }
}

void drawSharing(QPainter& p, QSizeF size) {
    const QRectF screen = tablet(p, size);
    page(p, screen.adjusted(40, 20, -40, -20));
    const QPointF c = screen.center();
    struct Target {
        QPointF at;
        QColor fill;
        QPainterPath (*glyph)(const QRectF&);
    };
    // The targets sit 210 left and right of the centre, past the tablet body's half-width of 150,
    // so the icons lie beside the device.
    const Target targets[] = {
        {QPointF(c.x() - 210, c.y() - 70), kBrick, glyph::envelope},
        {QPointF(c.x() - 210, c.y() + 70), kSlate, glyph::notePage},
        {QPointF(c.x() + 210, c.y() - 70), QColor(40, 120, 200), glyph::openBox},
        {QPointF(c.x() + 210, c.y() + 70), QColor(80, 150, 70), glyph::picture},
    };
    for (const Target& target : targets) {
        // Each arrow runs from 35% to 80% of the way to its target, so it starts off the middle of
        // the page and stops short of the 26-radius icon.
        const QPointF from = c + (target.at - c) * 0.35;
        const QPointF to = c + (target.at - c) * 0.8;
        arrow(p, from, to, kWalnut);
        roundIcon(p, target.at, 26, target.fill, target.glyph);
    }
}

} // namespace

void card(QPainter& p, QSizeF size) {
    // Three nested rounded rectangles, each 4 further in with a smaller radius (14, 11, 8): a
    // walnut rim, a dark inner rim and the cream face.
    const QRectF r(0, 0, size.width(), size.height());
    p.setPen(Qt::NoPen);
    p.setBrush(kWalnut);
    p.drawPath(art::roundedRect(r, 14));
    p.setBrush(kWalnutDark);
    p.drawPath(art::roundedRect(r.adjusted(4, 4, -4, -4), 11));
    p.setBrush(art::tone::cream());
    p.drawPath(art::roundedRect(r.adjusted(8, 8, -8, -8), 8));
}

void scene(QPainter& p, QSizeF size, Scene which) {
    // A value with no case here draws nothing and leaves the painter untouched.
    switch (which) {
    case Scene::Library:
        drawLibrary(p, size);
        break;
    case Scene::HeldNotebook:
        drawHeldNotebook(p, size);
        break;
    case Scene::SearchPullDown:
        drawSearchPullDown(p, size);
        break;
    case Scene::ToolBar:
        drawToolBar(p, size);
        break;
    case Scene::TextBox:
        drawTextBox(p, size);
        break;
    case Scene::Pinch:
        drawPinch(p, size);
        break;
    case Scene::PageArrows:
        drawPageArrows(p, size);
        break;
    case Scene::Passcode:
        drawPasscode(p, size);
        break;
    case Scene::Sharing:
        drawSharing(p, size);
        break;
    }
}

} // namespace scribora::generator::tutorial
