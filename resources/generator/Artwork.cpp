/*
 * Renders the splash images and brush textures into QImages at a given scale. The wooden
 * background is computed per pixel from integer-hashed value noise: hash feeds noise, noise feeds
 * fbm, and both feed woodAt. It is evaluated in points, so every scale shows the same boards, and
 * rows are shared out through parallelFor. The logo is painted with QPainter in points under a
 * scale transform. Both brushes come from whiteDot, which samples a radial alpha function over a
 * brushSize square.
 */
#include "resources/generator/Artwork.h"

#include "resources/generator/ParallelFor.h"

#include <QFont>
#include <QFontInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace scribora::generator {

namespace {

// Value noise from an integer hash: the same picture on every machine.
double hash(int x, int y, std::uint32_t seed) {
    // Unsigned 32-bit products wrap by the language's rules, so the mix is the same on every
    // platform. The low 24 bits divided by 2^24 give a value in [0, 1).
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xffffff) / double(0x1000000);
}

// A cubic ease with zero slope at 0 and 1 (0.5 stays 0.5), so the interpolated noise shows no
// creases at lattice lines.
double smooth(double t) {
    return t * t * (3 - 2 * t);
}

double noise(double x, double y, std::uint32_t seed) {
    // floor rather than truncation keeps negative coordinates in the right cell: x = -0.3 gives ix
    // = -1 and a fraction of 0.7.
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    double fx = smooth(x - ix), fy = smooth(y - iy);
    double a = hash(ix, iy, seed), b = hash(ix + 1, iy, seed);
    double c = hash(ix, iy + 1, seed), d = hash(ix + 1, iy + 1, seed);
    // Interpolates along x on the cell's top and bottom rows, then between those two results along
    // y.
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

double fbm(double x, double y, std::uint32_t seed, int octaves = 4) {
    double sum = 0, amplitude = 0.5, total = 0;
    // Each octave multiplies the frequency by 2.03, halves the amplitude and offsets the seed by
    // 17. Dividing by the summed amplitudes (0.9375 for four octaves) keeps the result in [0, 1).
    for (int i = 0; i < octaves; ++i) {
        sum += noise(x, y, seed + i * 17) * amplitude;
        total += amplitude;
        x *= 2.03;
        y *= 2.03;
        amplitude *= 0.5;
    }
    return sum / total;
}

double mix(double a, double b, double t) {
    return a + (b - a) * t;
}

double smoothstep(double e0, double e1, double x) {
    // Maps x from [e0, e1] to [0, 1], clamped, then eases it; e0 must differ from e1.
    return smooth(std::clamp((x - e0) / (e1 - e0), 0.0, 1.0));
}

// Colour of the wooden boards at a point (in points of the 768 × 1024 screen).
QRgb woodAt(double x, double y) {
    const double board = 146; // boards run across the screen
    // The board index and the position v within it (0 ≤ v < 146) come from y + 38, so y = 0 lies
    // in board 0 at v = 38, and y = 108 starts board 1.
    int index = static_cast<int>(std::floor((y + 38) / board));
    double v = (y + 38) - index * board; // position inside the board
    std::uint32_t seed = 101u + static_cast<std::uint32_t>(index) * 31u;
    // The seed, a horizontal shift of up to 900 points and a tone offset all come from the board
    // index. Neighbouring boards' grain therefore differs, while each board repeats exactly on
    // every run.
    double shift = hash(index, 3, 7) * 900;

    // Growth rings: stretched along the board, bent by slow noise.
    double warp = fbm((x + shift) * 0.0022, v * 0.012, seed) * 5.0;
    double ring = v * 0.07 + warp + std::sin((x + shift) * 0.003 + index) * 0.9;
    // band is the fractional position within the current growth ring. late rises between 0.62 and
    // 0.92 and falls back to 0 by 1.0, marking the darker part of each ring.
    double band = ring - std::floor(ring);
    double late = smoothstep(0.62, 0.92, band) * (1 - smoothstep(0.92, 1.0, band));
    // Fine fibres along the grain.
    double fibre = fbm((x + shift) * 0.02, v * 0.9, seed + 5, 3);
    // tone moves each board's colour by up to ±0.11, weighted 90, 60 and 36 on red, green and
    // blue.
    double tone = hash(index, 1, 9) * 0.22 - 0.11;

    double r = mix(178, 150, late * 0.85) + (fibre - 0.5) * 26 + tone * 90;
    double g = mix(116, 92, late * 0.85) + (fibre - 0.5) * 18 + tone * 60;
    double b = mix(66, 50, late * 0.85) + (fibre - 0.5) * 12 + tone * 36;

    // Seams between boards, with a faint bevel light above each.
    double seam = std::min(v, board - v);
    // seam is the distance to the nearer board edge. At an edge the colour drops to 0.45 of
    // itself, recovering fully by 2.2 points. The strip from 2.2 to 5 points below each board's
    // top edge is lightened by 5%.
    double dark = 1 - 0.55 * (1 - smoothstep(0.0, 2.2, seam));
    double light = v > 2.2 && v < 5 ? 1.05 : 1.0;
    // A gentle vignette keeps the eye on the logo.
    double dx = (x - 384) / 384, dy = (y - 512) / 512;
    // Distance from the screen's middle is measured in half-widths and half-heights. The vignette
    // leaves everything within 0.3 untouched and would reach 0.72 at 1.5; the corners, at about
    // 1.41, stay a little lighter than that.
    double vignette = 1 - 0.28 * smoothstep(0.3, 1.5, std::sqrt(dx * dx + dy * dy));
    double k = dark * light * vignette;
    return qRgb(std::clamp(static_cast<int>(r * k), 0, 255), std::clamp(static_cast<int>(g * k), 0, 255),
                std::clamp(static_cast<int>(b * k), 0, 255));
}

QImage whiteDot(double (*alphaAt)(double r)) {
    const int n = Artwork::brushSize;
    QImage image(n, n, QImage::Format_ARGB32);
    for (int y = 0; y < n; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < n; ++x) {
            // Pixel centres are normalised so r = 1 at the midpoints of the square's edges. The
            // corners reach about 1.41, where both brushes' alpha functions give 0.
            double dx = (x + 0.5 - n / 2.0) / (n / 2.0), dy = (y + 0.5 - n / 2.0) / (n / 2.0);
            double a = std::clamp(alphaAt(std::sqrt(dx * dx + dy * dy)), 0.0, 1.0);
            // Straight, not premultiplied, alpha keeps the colour white at every opacity; alpha is
            // rounded from [0, 1] to 0–255.
            row[x] = qRgba(255, 255, 255, static_cast<int>(std::lround(a * 255)));
        }
    }
    return image;
}

QPainterPath penPath() {
    // A fountain pen lying diagonally, drawn pointing to the right along x.
    QPainterPath barrel;
    // The barrel runs from x = -78 to 34, and the nib drawn in splashLogo starts at x = 34, so the
    // two meet.
    barrel.addRoundedRect(QRectF(-78, -9, 112, 18), 8, 8);
    return barrel;
}

} // namespace

QImage Artwork::woodBackground(double scale) {
    // The image is 768 × 1024 points times scale, rounded; scale 2 gives 1536 × 2048.
    int w = static_cast<int>(std::lround(768 * scale)), h = static_cast<int>(std::lround(1024 * scale));
    QImage image(w, h, QImage::Format_RGB32);
    // Each task writes only its own row. A pixel's centre divided by scale is its position in
    // points.
    parallelFor(static_cast<std::size_t>(h), [&](std::size_t row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(row)));
        for (int x = 0; x < w; ++x)
            line[x] = woodAt((x + 0.5) / scale, (row + 0.5) / scale);
    });
    return image;
}

QImage Artwork::splashLogo(double scale) {
    // A transparent premultiplied ground; the scale transform below lets every coordinate be in
    // points of the logoWidth × logoHeight box.
    QImage image(static_cast<int>(std::lround(logoWidth * scale)),
                 static_cast<int>(std::lround(logoHeight * scale)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(scale, scale);

    // The mark: a bound notebook with a ribbon, a pen laid across it.
    const QRectF cover(logoWidth / 2 - 62, 14, 124, 156);
    auto shadowed = [&](const QPainterPath& path, double blur) {
        // Six translucent passes, each dropped by half the blur, with pens from twice the blur
        // down to a third of it. The pen is then cleared, so the following fills have no outline.
        for (int i = 6; i >= 1; --i) {
            QPainterPath s = path.translated(0, blur * 0.5);
            p.setPen(QPen(QColor(30, 16, 6, 14), blur * i / 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(QColor(30, 16, 6, 14));
            p.drawPath(s);
        }
        p.setPen(Qt::NoPen);
    };
    QPainterPath coverPath;
    coverPath.addRoundedRect(cover, 10, 10);
    shadowed(coverPath, 6);
    QLinearGradient leather(cover.topLeft(), cover.bottomRight());
    leather.setColorAt(0, QColor(38, 70, 98));
    leather.setColorAt(1, QColor(22, 44, 66));
    p.fillPath(coverPath, leather);
    // Pages peeking out on the right edge.
    QPainterPath pages;
    // The page strip runs from 8 points inside the cover's right edge to 2 points past it. Filling
    // the cover again on top hides everything except what lies outside the cover.
    pages.addRoundedRect(QRectF(cover.right() - 8, cover.top() + 6, 10, cover.height() - 12), 3, 3);
    p.fillPath(pages, QColor(246, 240, 226));
    p.fillPath(coverPath, leather);
    // Spine band and elastic.
    p.fillRect(QRectF(cover.left() + 16, cover.top(), 5, cover.height()), QColor(255, 255, 255, 36));
    p.fillRect(QRectF(cover.right() - 24, cover.top(), 7, cover.height()), QColor(196, 68, 52));
    // A label plate with two ruled lines.
    QRectF label(cover.left() + 34, cover.top() + 40, 62, 38);
    // The pen is still NoPen from the shadow helper, so the plate is drawn without an outline.
    p.setBrush(QColor(246, 240, 226));
    p.drawRoundedRect(label, 4, 4);
    p.setPen(QPen(QColor(150, 170, 196), 1.4));
    p.drawLine(QPointF(label.left() + 9, label.top() + 15), QPointF(label.right() - 9, label.top() + 15));
    p.drawLine(QPointF(label.left() + 9, label.top() + 26), QPointF(label.right() - 9, label.top() + 26));
    p.setPen(Qt::NoPen);

    p.save();
    // The pen is drawn in its own frame: the origin is 24 points right of and 26 below the cover's
    // centre, rotated 38 degrees counter-clockwise on screen. Its shadow's offset follows the
    // rotated axis, not the screen's vertical.
    p.translate(cover.center() + QPointF(24, 26));
    p.rotate(-38);
    QPainterPath pen = penPath();
    shadowed(pen, 5);
    QLinearGradient lacquer(0, -9, 0, 9);
    lacquer.setColorAt(0, QColor(216, 176, 96));
    lacquer.setColorAt(0.45, QColor(178, 134, 58));
    lacquer.setColorAt(1, QColor(120, 84, 30));
    p.fillPath(pen, lacquer);
    // A darker translucent band across the barrel, from x = -30 to -25.
    p.fillRect(QRectF(-30, -9, 5, 18), QColor(70, 46, 16, 140));
    // The nib.
    QPainterPath nib;
    // A triangle from the barrel's end at x = 34 to a point on the axis at 62, with a slit line
    // along the axis.
    nib.moveTo(34, -7);
    nib.lineTo(62, 0);
    nib.lineTo(34, 7);
    nib.closeSubpath();
    QLinearGradient steel(0, -7, 0, 7);
    steel.setColorAt(0, QColor(236, 236, 232));
    steel.setColorAt(1, QColor(150, 150, 146));
    p.fillPath(nib, steel);
    p.setPen(QPen(QColor(80, 80, 80), 1));
    p.drawLine(QPointF(42, 0), QPointF(60, 0));
    p.setPen(Qt::NoPen);
    p.restore();

    // The wordmark.
    QFont font(logoFamily);
    font.setPixelSize(66);
    font.setItalic(true);
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    QPainterPath word;
    // The text is laid out on a baseline at 0 and then moved: centred across the logo's width,
    // with its bottom at 262 plus a fifth of its height.
    word.addText(0, 0, font, "Scribora");
    QRectF bounds = word.boundingRect();
    word.translate(logoWidth / 2 - bounds.center().x(), 262 - bounds.bottom() + bounds.height() * 0.2);
    // Four dark layers dropped from 3.2 down to 0.8 points build a soft shadow under the wordmark
    // before the gilt fill.
    for (int i = 4; i >= 1; --i)
        p.fillPath(word.translated(0, i * 0.8), QColor(40, 20, 6, 34));
    QLinearGradient gilt(0, word.boundingRect().top(), 0, word.boundingRect().bottom());
    gilt.setColorAt(0, QColor(255, 250, 238));
    gilt.setColorAt(1, QColor(240, 226, 196));
    p.fillPath(word, gilt);
    return image;
}

bool Artwork::hasLogoFont() {
    QFont font(Artwork::logoFamily);
    // Qt names the family with its foundry, "P052 [urw]".
    return QFontInfo(font).family().startsWith(Artwork::logoFamily);
}

QImage Artwork::markerBrush() {
    // Alpha is 1 out to half the radius and falls to 0 at 0.98 of it.
    return whiteDot([](double r) { return 1.0 - smoothstep(0.5, 0.98, r); });
}

QImage Artwork::particleBrush() {
    // A Gaussian fall-off (0.37 at half the radius) is multiplied by a fade from 0.8 to 1.0 of the
    // radius, so the particle reaches exactly 0 at its edge.
    return whiteDot([](double r) { return std::exp(-4.0 * r * r) * (1.0 - smoothstep(0.8, 1.0, r)); });
}

} // namespace scribora::generator
