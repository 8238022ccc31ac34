// Manuscript papers: staves, tablature, chord boxes and keyboards for the
// music, music pro and music extra packs. Staves carry no clefs, as on good
// manuscript paper, so any instrument can use them.
#include "resources/generator/PaperDesigns.h"
#include "resources/generator/Stationery.h"

#include <cmath>

namespace scribora::generator {

namespace {

// Every staff, tab line and bar line runs between these margins, 56 in from each page edge.
constexpr double left = 56;
constexpr double right = W - 56;

const QColor staffInk = ink::staffInk;
const QColor faint{200, 204, 210};

// Draws `count` staves, each `pitch` below the last, with `space` between staff lines; it defaults
// to 9, as on most pages here.
void staves(PaperCanvas& c, double top, int count, double pitch, double space = 9) {
    for (int i = 0; i < count; ++i)
        c.staff(left, right, top + i * pitch, space, staffInk);
}

// A curly brace joining staves from y0 to y1 at x: a filled shape, thick in
// the middle of each half and fine at its ends and point, like an engraved one.
void brace(PaperCanvas& c, double x, double y0, double y1) {
    // The outer curve uses no bulge. The inner curve is pushed 5 right at its control points and 1
    // at the middle point. Both share the end points (x, y0) and (x, y1), so the filled band
    // between them is widest mid-curve, thinning to nothing at the ends and to 1 at the point.
    double mid = (y0 + y1) / 2, h = y1 - y0;
    auto half = [&](QPainterPath& path, double bulge, double tip) {
        path.cubicTo(QPointF(x - 14 + bulge, y0 + h * 0.12), QPointF(x + bulge, mid - h * 0.28),
                     QPointF(x - 12 + tip, mid));
        path.cubicTo(QPointF(x + bulge, mid + h * 0.28), QPointF(x - 14 + bulge, y1 - h * 0.12),
                     QPointF(x, y1));
    };
    QPainterPath shape(QPointF(x, y0));
    half(shape, 0, 0);
    QPainterPath inner(QPointF(x, y0));
    half(inner, 5, 1);
    // Reversing the inner curve makes it run from y1 back to y0, so joining it to the outer curve
    // gives one closed outline to fill.
    shape.connectPath(inner.toReversed());
    c.fillPath(shape, staffInk);
}

// A square bracket joining a group of staves.
void bracket(PaperCanvas& c, double x, double y0, double y1) {
    // The bar extends 4 past both ends, and the hooks start there, curling 10 right and 8 away
    // from the staves.
    c.vline(x, y0 - 4, y1 + 4, staffInk, 3.5);
    QPainterPath hooks;
    hooks.moveTo(x - 1, y0 - 4);
    hooks.quadTo(x + 6, y0 - 6, x + 10, y0 - 12);
    hooks.moveTo(x - 1, y1 + 4);
    hooks.quadTo(x + 6, y1 + 6, x + 10, y1 + 12);
    c.stroke(hooks, staffInk, 2);
}

void tab(PaperCanvas& c, double top, int strings, double spacing) {
    for (int s = 0; s < strings; ++s)
        c.hline(left, right, top + s * spacing, staffInk);
    // The left bar line is 2.5 wide and the right one is drawn thinner. Both span exactly from the
    // first string to the last.
    c.vline(left, top, top + (strings - 1) * spacing, staffInk, 2.5);
    c.vline(right, top, top + (strings - 1) * spacing, staffInk);
}

// A chord box: strings down, frets across, the nut thick at the top.
void chordBox(PaperCanvas& c, QPointF origin, int strings, double stringGap, int frets, double fretGap) {
    double w = (strings - 1) * stringGap, h = frets * fretGap;
    c.hline(origin.x() - 4, origin.x() + w + 14, origin.y() - 20, faint); // the chord's name
    c.hline(origin.x(), origin.x() + w, origin.y(), staffInk, 4);
    for (int f = 1; f <= frets; ++f)
        c.hline(origin.x(), origin.x() + w, origin.y() + f * fretGap, staffInk);
    for (int s = 0; s < strings; ++s)
        c.vline(origin.x() + s * stringGap, origin.y(), origin.y() + h, staffInk);
}

// Columns must be more than one, since the horizontal pitch divides by columns − 1.
void chordChart(PaperCanvas& c, int strings, int columns, int rows) {
    c.fill(ink::paper);
    const double stringGap = 16, fretGap = 20;
    double boxW = (strings - 1) * stringGap;
    // The horizontal pitch places the first box's left edge at 64 and the last box's right edge at
    // W − 64. Six strings give a box 80 wide; four strings give one 48 wide.
    double pitchX = (W - 2 * 64 - boxW) / (columns - 1), pitchY = 168;
    // This centres the span from the first name line, 20 above the top nut, to the last box's
    // fifth fret. The name line adds 20 above, so the centred top moves down by 10.
    double top = (H - (rows - 1) * pitchY - 5 * fretGap) / 2 + 10;
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < columns; ++k)
            chordBox(c, QPointF(64 + k * pitchX, top + r * pitchY), strings, stringGap, 5, fretGap);
}

// Two octaves of piano keys.
void keyboard(PaperCanvas& c, double x, double y, double keyW, double keyH) {
    // The 14 white keys make 15 edges. The two outer edges are drawn heavier, at 1.5.
    const int whites = 14;
    c.fillRect(QRectF(x, y, whites * keyW, keyH), QColor(255, 255, 255));
    for (int k = 0; k <= whites; ++k)
        c.vline(x + k * keyW, y, y + keyH, staffInk, k == 0 || k == whites ? 1.5 : 1);
    c.hline(x, x + whites * keyW, y, staffInk, 1.5);
    c.hline(x, x + whites * keyW, y + keyH, staffInk, 1.5);
    for (int k = 0; k < whites - 1; ++k) {
        int inOctave = k % 7;
        // Each black key is centred on the edge after white key k. Of k = 0..12, the positions 2,
        // 6 and 9 are skipped, which leaves 10 black keys.
        if (inOctave == 2 || inOctave == 6)
            continue; // no black key between E–F and B–C
        double bw = keyW * 0.6;
        c.fillRoundedRect(QRectF(x + (k + 1) * keyW - bw / 2, y, bw, keyH * 0.62), 2, QColor(52, 54, 60));
    }
}

void fretboard(PaperCanvas& c, double y) {
    const int frets = 12;
    const double stringGap = 14, length = right - left - 24;
    double height = 5 * stringGap;
    // Real fret spacing: each fret is 2^(-1/12) closer than the one before.
    double scaleLength = length / (1 - std::pow(2.0, -frets / 12.0));
    auto fretX = [&](int f) { return left + 24 + scaleLength * (1 - std::pow(2.0, -f / 12.0)); };
    c.fillRect(QRectF(left + 24, y - 6, length, height + 12), QColor(246, 238, 224));
    // Single inlay dots sit midway between the frets before and after frets 3, 5, 7 and 9, on the
    // middle of the string span.
    for (int f : {3, 5, 7, 9}) {
        double x = (fretX(f - 1) + fretX(f)) / 2;
        c.fillEllipse(QPointF(x, y + height / 2), 5, 5, QColor(214, 200, 178));
    }
    // The double dot at fret 12 sits between strings 2 and 3 and between strings 4 and 5. That is
    // 1.5 and 3.5 string gaps down.
    double x12 = (fretX(11) + fretX(12)) / 2;
    c.fillEllipse(QPointF(x12, y + stringGap * 1.5), 5, 5, QColor(214, 200, 178));
    c.fillEllipse(QPointF(x12, y + stringGap * 3.5), 5, 5, QColor(214, 200, 178));
    c.vline(left + 24, y - 6, y + height + 6, staffInk, 5);
    for (int f = 1; f <= frets; ++f)
        c.vline(fretX(f), y - 6, y + height + 6, QColor(150, 150, 156), 1.5);
    for (int s = 0; s < 6; ++s)
        c.hline(left + 18, right, y + s * stringGap, staffInk, 0.8 + s * 0.25);
}

void percussionClef(PaperCanvas& c, double top, double space) {
    // Two 4-wide bars, 8 apart, each covering the second and third staff spaces. That is from one
    // space to three spaces below the staff's top.
    c.fillRect(QRectF(left + 14, top + space, 4, 2 * space), staffInk);
    c.fillRect(QRectF(left + 22, top + space, 4, 2 * space), staffInk);
}

void barLines(PaperCanvas& c, double top, double space, int bars) {
    // Draws the bars − 1 inner lines only. The staff's own ends close the outer bars.
    double width = (right - left) / bars;
    for (int b = 1; b < bars; ++b)
        c.vline(left + b * width, top, top + 4 * space, staffInk);
}

} // namespace

std::vector<PaperDesign> musicPapers() {
    return {
        {"01_Staff",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             staves(c, 72, 12, 72);
         }},
        {"02_Grand Staff",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             for (int s = 0; s < 6; ++s) {
                 double top = 64 + s * 146;
                 c.staff(left, right, top, 9, staffInk);
                 c.staff(left, right, top + 72, 9, staffInk);
                 // 108 = 72 + 4 × 9, so the system line reaches four spaces below the lower
                 // staff's top.
                 c.vline(left, top, top + 108, staffInk, 1.5);
                 brace(c, left - 10, top, top + 108);
             }
         }},
        {"03_Guitar Tab",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             for (int s = 0; s < 8; ++s)
                 tab(c, 76 + s * 106, 6, 12);
         }},
        {"04_Chord Boxes", [](PaperCanvas& c) { chordChart(c, 6, 5, 5); }},
        {"05_Lyrics",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             for (int s = 0; s < 6; ++s) {
                 double top = 64 + s * 144;
                 c.staff(left, right, top, 9, staffInk);
                 c.hline(left, right, top + 72, ink::ruleLight);
                 c.hline(left, right, top + 100, ink::ruleLight);
             }
         }},
        {"06_Piano Keys",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             for (int r = 0; r < 5; ++r) {
                 double y = 72 + r * 172;
                 c.hline(left + 20, right - 20, y - 20, faint);
                 keyboard(c, (W - 14 * 44) / 2, y, 44, 120);
             }
         }},
    };
}

std::vector<PaperDesign> musicProPapers() {
    return {
        {"01_Piano Score",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             for (int s = 0; s < 5; ++s) {
                 double top = 64 + s * 176;
                 c.staff(left, right, top, 9, staffInk);
                 // Piano systems put the lower staff 76 down, 4 more than the grand staff, so the
                 // bar lines and brace run to 112 = 76 + 4 × 9.
                 c.staff(left, right, top + 76, 9, staffInk);
                 c.vline(left, top, top + 112, staffInk, 1.5);
                 c.vline(right, top, top + 112, staffInk, 1);
                 brace(c, left - 10, top, top + 112);
             }
         }},
        {"02_Choir",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             for (int s = 0; s < 3; ++s) {
                 double top = 64 + s * 296;
                 for (int v = 0; v < 4; ++v)
                     c.staff(left, right, top + v * 64, 8, staffInk);
                 // Four voices 64 apart with 8-space staves. The bracket runs from the first
                 // staff's top to 3 × 64 + 4 × 8 = 224 below it.
                 c.vline(left, top, top + 3 * 64 + 32, staffInk, 1.5);
                 bracket(c, left - 10, top, top + 3 * 64 + 32);
             }
         }},
        {"03_Orchestra",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             const double top = 56, pitch = 56, space = 7;
             // Fifteen staves in four bracketed groups. `index` counts staves across groups, so
             // each group continues below the last.
             const int groups[] = {4, 4, 2, 5};
             int index = 0;
             for (int g : groups) {
                 double first = top + index * pitch;
                 for (int k = 0; k < g; ++k, ++index)
                     c.staff(left + 8, right, top + index * pitch, space, staffInk);
                 // Each bracket ends at 4 × space below the last staff of its group. `index` has
                 // already moved past that staff, hence index − 1.
                 bracket(c, left - 4, first, top + (index - 1) * pitch + 4 * space);
             }
             // The system line spans all 15 staves: from the first top to 4 spaces below the 15th
             // staff, at index 14.
             c.vline(left + 8, top, top + 14 * pitch + 4 * space, staffInk, 1.5);
         }},
        {"04_Drums",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             for (int s = 0; s < 10; ++s) {
                 double top = 72 + s * 86;
                 c.staff(left, right, top, 9, staffInk);
                 percussionClef(c, top, 9);
             }
         }},
        {"05_Bass Tab",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             for (int s = 0; s < 10; ++s)
                 tab(c, 72 + s * 86, 4, 14);
         }},
        {"06_Lead Sheet",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             for (int s = 0; s < 8; ++s) {
                 double top = 80 + s * 108;
                 c.dashedHline(left, right, top - 22, faint, 6, 6);
                 c.staff(left, right, top, 9, staffInk);
                 barLines(c, top, 9, 4);
                 c.hline(left, right, top + 64, ink::ruleLight);
             }
         }},
    };
}

std::vector<PaperDesign> musicExtraPapers() {
    return {
        {"01_Ukulele Chords", [](PaperCanvas& c) { chordChart(c, 4, 6, 5); }},
        {"02_Fretboards",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             for (int r = 0; r < 6; ++r)
                 fretboard(c, 80 + r * 144);
         }},
        {"03_Staff And Tab",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             for (int s = 0; s < 5; ++s) {
                 double top = 64 + s * 172;
                 c.staff(left, right, top, 9, staffInk);
                 tab(c, top + 60, 6, 12);
                 c.vline(left, top, top + 120, staffInk, 1.5);
             }
         }},
        {"04_Songwriting",
         [](PaperCanvas& c) {
             c.fill(ink::cream);
             // Verses of four lines, each with a marker dot for its section.
             const QColor line(206, 190, 166), mark(214, 150, 130);
             for (int v = 0; v < 5; ++v) {
                 double top = 72 + v * 176;
                 // The section dot has radius 10. It is centred 10 in from the margin and 10 below
                 // the verse top, so it touches both.
                 c.fillEllipse(QPointF(left + 10, top + 10), 10, 10, mark);
                 for (int l = 0; l < 4; ++l)
                     c.hline(left + 40, right, top + 36 + l * 34, line);
             }
         }},
        {"05_Bar Lines",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             for (int s = 0; s < 12; ++s) {
                 double top = 72 + s * 72;
                 c.staff(left, right, top, 9, staffInk);
                 barLines(c, top, 9, 4);
             }
         }},
        {"06_Drum Grid",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             // Step grids: 16 steps across, 8 instruments down, beats tinted.
             const double cell = 36, labelW = 80;
             // The grid is 80 + 16 × 36 = 656 wide and centred on the page. Each grid is 8 × 36 =
             // 288 tall, within its 300 pitch.
             double gridW = labelW + 16 * cell, x0 = (W - gridW) / 2;
             for (int g = 0; g < 3; ++g) {
                 double y0 = 56 + g * 300;
                 // Only beats 0 and 2 are tinted, each 4 steps wide, so tinted and plain beats
                 // alternate.
                 for (int beat = 0; beat < 4; beat += 2)
                     c.fillRect(QRectF(x0 + labelW + beat * 4 * cell, y0, 4 * cell, 8 * cell), ink::tint);
                 for (int r = 0; r <= 8; ++r)
                     c.hline(x0, x0 + gridW, y0 + r * cell, r % 8 == 0 ? staffInk : faint);
                 for (int k = 0; k <= 16; ++k)
                     c.vline(x0 + labelW + k * cell, y0, y0 + 8 * cell, k % 4 == 0 ? staffInk : faint);
                 c.vline(x0, y0, y0 + 8 * cell, staffInk);
             }
         }},
    };
}

} // namespace scribora::generator
