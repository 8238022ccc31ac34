// Graph papers: the graph paper pack. Each keeps minor and major lines apart
// so plots stay readable at a glance.
#include "resources/generator/PaperDesigns.h"
#include "resources/generator/Stationery.h"

#include <cmath>

namespace scribora::generator {

namespace {

// Minor lines every `step`, major lines every `major` steps.
void ruledGrid(PaperCanvas& c, const QRectF& area, double step, int major, const QColor& minorInk,
               const QColor& majorInk, double minorWidth = 0.6, double majorWidth = 1.2) {
    // Rounding to whole steps can end the grid a fraction short of or past the area's edge. Minor
    // lines skip multiples of major and are drawn first, so the majors land on top. Engineering's
    // 704 by 848 area at step 16 gives 44 columns and 53 rows, with majors at 0, 5 … 50.
    int cols = static_cast<int>(std::lround(area.width() / step));
    int rows = static_cast<int>(std::lround(area.height() / step));
    for (int i = 0; i <= rows; ++i)
        if (i % major)
            c.hline(area.left(), area.right(), area.top() + i * step, minorInk, minorWidth);
    for (int i = 0; i <= cols; ++i)
        if (i % major)
            c.vline(area.left() + i * step, area.top(), area.bottom(), minorInk, minorWidth);
    for (int i = 0; i <= rows; i += major)
        c.hline(area.left(), area.right(), area.top() + i * step, majorInk, majorWidth);
    for (int i = 0; i <= cols; i += major)
        c.vline(area.left() + i * step, area.top(), area.bottom(), majorInk, majorWidth);
}

void engineering(PaperCanvas& c) {
    c.fill(QColor(244, 249, 238));
    // Header strip for title and date, as on an engineering pad.
    c.hline(32, W - 32, 56, ink::green, 1.5);
    c.vline(W - 232, 24, 56, ink::green);
    ruledGrid(c, QRectF(32, 80, 704, 848), 16, 5, ink::greenLight, ink::green);
}

void millimetre(PaperCanvas& c) {
    c.fill(ink::paper);
    // 1, 5 and 10 mm lines: 3.6 points to the millimetre on this page.
    const double mm = 3.6;
    QRectF area(24, 30, 720, 900);
    int cols = static_cast<int>(std::lround(area.width() / mm)),
        rows = static_cast<int>(std::lround(area.height() / mm));
    // On a thumbnail the millimetres would merge into a solid tint; there
    // only the 5 and 10 mm lines show, as they do to the eye from afar.
    int firstPass = mm * c.scale() < 2.5 ? 1 : 0;
    // Passes 0, 1 and 2 draw the 1, 5 and 10 mm lines in turn, the heaviest last so it stays on
    // top. One index serves both directions, bounded by rows and cols separately.
    for (int pass = firstPass; pass < 3; ++pass)
        for (int i = 0; i <= std::max(cols, rows); ++i) {
            int level = i % 10 == 0 ? 2 : i % 5 == 0 ? 1 : 0;
            if (level != pass)
                continue;
            const QColor inks[] = {ink::orangeLight, QColor(240, 184, 150), ink::orange};
            double widths[] = {0.4, 0.7, 1.2};
            if (i <= rows)
                c.hline(area.left(), area.right(), area.top() + i * mm, inks[level], widths[level]);
            if (i <= cols)
                c.vline(area.left() + i * mm, area.top(), area.bottom(), inks[level], widths[level]);
        }
}

void isometric(PaperCanvas& c) {
    c.fill(ink::paper);
    // Lines at 30°, 90° and 150°: the three axes of isometric drawing.
    const double step = 24, dx = step * std::sqrt(3.0) / 2;
    QRectF area(24, 24, W - 48, H - 48);
    c.painter().save();
    c.painter().setClipRect(area);
    for (double x = area.left(); x <= area.right() + 0.1; x += dx)
        c.vline(x, area.top(), area.bottom(), ink::ruleLight, 0.7);
    QPainterPath slopes;
    double t = std::tan(M_PI / 6);
    // Starting width × tan 30° above the top and running as far past the bottom lets lines that
    // cross in from a side still cover the corners. The clip trims the overhang.
    for (double y = area.top() - area.width() * t; y <= area.bottom() + area.width() * t; y += step) {
        slopes.moveTo(area.left(), y);
        slopes.lineTo(area.right(), y + area.width() * t);
        slopes.moveTo(area.left(), y);
        slopes.lineTo(area.right(), y - area.width() * t);
    }
    c.stroke(slopes, ink::ruleLight, 0.7);
    c.painter().restore();
    // The frame is drawn after restore, so the clip does not cut its stroke.
    c.frame(area, ink::rule);
}

void hexagons(PaperCanvas& c) {
    c.fill(ink::paper);
    // The cells are pointy-topped: vertices sit at 30° + k·60°, columns are √3·r ≈ 34.6 apart, and
    // rows are 1.5·r = 30 apart with odd rows shifted half a cell. col starts at -1 so the shifted
    // rows still reach the left edge.
    const double r = 20, w = std::sqrt(3.0) * r;
    QPainterPath cells;
    for (int row = 0; row * 1.5 * r < H + r; ++row)
        for (int col = -1; col * w < W + w; ++col) {
            QPointF centre(col * w + (row % 2) * w / 2, row * 1.5 * r);
            for (int k = 0; k < 6; ++k) {
                double a0 = M_PI / 6 + k * M_PI / 3, a1 = a0 + M_PI / 3;
                cells.moveTo(centre + QPointF(std::cos(a0) * r, std::sin(a0) * r));
                cells.lineTo(centre + QPointF(std::cos(a1) * r, std::sin(a1) * r));
            }
        }
    c.stroke(cells, ink::ruleLight, 0.8);
}

void polar(PaperCanvas& c) {
    c.fill(ink::paper);
    QPointF centre(W / 2, H / 2);
    const double ring = 24;
    for (int i = 1; i <= 14; ++i)
        c.strokeEllipse(centre, i * ring, i * ring, i % 5 == 0 ? ink::rule : ink::ruleLight,
                        i % 5 == 0 ? 1.1 : 0.7);
    QPainterPath spokes;
    for (int d = 0; d < 360; d += 10) {
        double a = d * M_PI / 180;
        QPointF direction(std::cos(a), std::sin(a));
        // Spokes off the 30° marks start two rings (48) out to keep the centre uncrowded.
        spokes.moveTo(centre + direction * (d % 30 == 0 ? 0 : ring * 2));
        spokes.lineTo(centre + direction * 14 * ring);
    }
    c.stroke(spokes, ink::ruleLight, 0.7);
    c.hline(centre.x() - 14 * ring, centre.x() + 14 * ring, centre.y(), ink::ruleStrong, 1.2);
    c.vline(centre.x(), centre.y() - 14 * ring, centre.y() + 14 * ring, ink::ruleStrong, 1.2);
    // Degree ticks around the outer ring.
    QPainterPath ticks;
    for (int d = 0; d < 360; d += 2) {
        double a = d * M_PI / 180;
        QPointF direction(std::cos(a), std::sin(a));
        ticks.moveTo(centre + direction * 14 * ring);
        // Ticks are drawn every 2° outward from the 336 radius: 10 long on multiples of 10°,
        // otherwise 5.
        ticks.lineTo(centre + direction * (14 * ring + (d % 10 == 0 ? 10 : 5)));
    }
    c.stroke(ticks, ink::rule, 0.8);
}

void semiLog(PaperCanvas& c) {
    c.fill(ink::paper);
    // Three decades up the page, linear across.
    QRectF area(64, 48, 656, 864);
    // Each decade is 288 high, and log10(k) places line k within it. So k = 2 sits 0.301 × 288 ≈
    // 86.7 above the decade's base, and k = 10 meets the next decade's k = 1.
    double decade = area.height() / 3;
    for (int d = 0; d < 3; ++d)
        for (int k = 1; k <= 10; ++k) {
            double y = area.bottom() - d * decade - std::log10(k) * decade;
            bool major = k == 1 || k == 10;
            c.hline(area.left(), area.right(), y, major ? ink::ruleStrong : ink::rule, major ? 1.3 : 0.7);
            if (k < 10)
                for (int h = 1; h < 2; ++h) {
                    // A light line at k + 0.5 splits each step. For k = 1 it sits log10(1.5) × 288
                    // ≈ 50.7 up.
                    double yh = area.bottom() - d * decade - std::log10(k + 0.5) * decade;
                    c.hline(area.left(), area.right(), yh, ink::ruleLight, 0.5);
                }
        }
    // Twenty equal columns of 32.8 run across, with every fifth line strong.
    for (int i = 0; i <= 20; ++i)
        c.vline(area.left() + i * area.width() / 20, area.top(), area.bottom(),
                i % 5 == 0 ? ink::ruleStrong : ink::ruleLight, i % 5 == 0 ? 1.2 : 0.6);
}

} // namespace

std::vector<PaperDesign> graphPapers() {
    return {
        {"01_Engineering", engineering}, {"02_Millimetre", millimetre}, {"03_Isometric", isometric},
        {"04_Hexagon", hexagons},        {"05_Polar", polar},           {"06_Semi Log", semiLog},
    };
}

} // namespace scribora::generator
