// Plain and ruled papers: the basic pack, the school pack and the ruled pack.
#include "resources/generator/PaperDesigns.h"
#include "resources/generator/Stationery.h"

#include <cmath>
#include <cstdint>

namespace scribora::generator {

namespace {

// A notebook page: rules from `top` to the foot, a red margin at `marginX`.
void notebook(PaperCanvas& c, const QColor& paper, double top, double spacing, double marginX,
              const QColor& rule = ink::rule, const QColor& margin = ink::margin) {
    // Fills first so the rules and margin land on the paper; the ruled band runs from top down to
    // 32 above H, so every page built on this keeps the same empty foot.
    c.fill(paper);
    c.ruledLines(QRectF(0, top, W, H - 32 - top), spacing, rule);
    // A marginX of 0 skips the vertical margin; the cream, legal, steno and manuscript designs
    // pass 0 and then draw their own lines or none.
    if (marginX > 0)
        c.vline(marginX, 0, H, margin);
}

// Punched holes of loose-leaf paper, shaded as if the desk shows through.
void punchHoles(PaperCanvas& c, int count) {
    // Holes are spaced evenly down the sheet, each in the middle of its share: with count 3 the
    // centres fall at gap * 0.5, gap * 1.5 and gap * 2.5, where gap is H / 3, all 30 in from the
    // left edge.
    double gap = H / count;
    for (int i = 0; i < count; ++i) {
        QPointF centre(30, gap * (i + 0.5));
        // Fill and stroke use the same radius, so the darker ring outlines the hole.
        c.fillEllipse(centre, 11, 11, QColor(226, 224, 220));
        c.strokeEllipse(centre, 11, 11, QColor(196, 194, 190), 1);
    }
}

// Short faint fibres for recycled stock; a fixed seed keeps every build equal.
void fibres(PaperCanvas& c, const QColor& color, int count, std::uint32_t seed) {
    // A linear congruential step on a 32-bit unsigned seed that wraps mod 2^32; the top 24 bits
    // divided by 2^24 give a value in [0, 1). With seed 7 the first step gives 1025555898, and
    // 1025555898 >> 8 = 4006077, so next() returns about 0.239.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / double(1u << 24);
    };
    for (int i = 0; i < count; ++i) {
        QPointF start(next() * W, next() * H);
        // 6.2832 is a full turn in radians, so fibres can point any way; lengths run from 4 to
        // just under 14.
        double angle = next() * 6.2832, length = 4 + next() * 10;
        QPainterPath path(start);
        // The control point sits at half length and 2 further along x, bowing each fibre slightly
        // instead of drawing a straight dash.
        path.quadTo(start + QPointF(std::cos(angle) * length * 0.5 + 2, std::sin(angle) * length * 0.5),
                    start + QPointF(std::cos(angle) * length, std::sin(angle) * length));
        // Each fibre takes five values from the sequence, so changing count or the order of next()
        // calls reshuffles every later fibre.
        c.stroke(path, color, 0.6 + next() * 0.5);
    }
}

} // namespace

// Each entry pairs a name with a lambda that paints the whole design on the PaperCanvas it is
// given; the lambdas capture nothing.
std::vector<PaperDesign> basicPapers() {
    return {
        {"01_Plain", [](PaperCanvas& c) { c.fill(ink::paper); }},
        {"02_Lined", [](PaperCanvas& c) { notebook(c, ink::paper, 104, 32, 88); }},
        {"03_Grid",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             c.grid(QRectF(12, 12, W - 24, H - 24), 24, ink::ruleLight);
         }},
        {"04_Dotted",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             c.dotGrid(QRectF(24, 24, W - 48, H - 48), 24, 1.4, ink::dots);
         }},
        {"05_Cream", [](PaperCanvas& c) { notebook(c, ink::cream, 104, 32, 0, QColor(200, 184, 160)); }},
        {"06_Kraft",
         [](PaperCanvas& c) {
             c.fill(ink::kraft);
             // Two passes: 900 dark fibres, then 500 light ones over them, each pass with its own
             // fixed seed so the pattern comes out the same on every run.
             fibres(c, QColor(150, 120, 84, 60), 900, 7u);
             fibres(c, QColor(240, 226, 200, 70), 500, 11u);
         }},
    };
}

std::vector<PaperDesign> educationPapers() {
    return {
        {"01_College Ruled",
         [](PaperCanvas& c) {
             // College and wide ruled share one layout: a strong header rule at 72, above the
             // first rule, a margin at 104, and punched holes drawn last so they sit over the
             // rules and margin.
             notebook(c, ink::paper, 96, 24, 104);
             c.hline(0, W, 72, ink::ruleStrong);
             punchHoles(c, 3);
         }},
        {"02_Wide Ruled",
         [](PaperCanvas& c) {
             notebook(c, ink::paper, 108, 36, 104);
             c.hline(0, W, 72, ink::ruleStrong);
             punchHoles(c, 3);
         }},
        {"03_Handwriting",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             // Top line, dashed waist line and base line for each row of letters.
             for (double y = 88; y + 64 <= H - 40; y += 104) {
                 c.hline(48, W - 48, y, ink::ruleStrong, 1.2);
                 c.dashedHline(48, W - 48, y + 32, ink::rule, 8, 6);
                 c.hline(48, W - 48, y + 64, ink::margin, 1.2);
                 c.hline(48, W - 48, y + 88, ink::ruleLight, 0.8);
             }
         }},
        {"04_Math",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             // The grid spans x 24 to 744 and y 80 to 940; the header rule and margin line below
             // reuse these bounds so they meet the grid's edges.
             c.grid(QRectF(24, 80, 720, 860), 20, ink::ruleLight, 0.8);
             c.hline(24, 744, 40, ink::ruleStrong);
             c.vline(104, 80, 940, ink::margin);
         }},
        {"05_Cornell Notes",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             // Cornell layout: a tinted header band down to 112, a cue column left of x 216 down
             // to 752, notes ruled from x 232 to W - 32 and y 148 to 728, and a summary area below
             // 752 ruled from 788 to 928.
             c.fillRect(QRectF(0, 0, W, 112), ink::tint);
             c.hline(0, W, 112, ink::ruleStrong, 1.5);
             c.ruledLines(QRectF(232, 148, W - 264, 580), 28, ink::ruleLight);
             c.vline(216, 112, 752, ink::ruleStrong, 1.5);
             c.hline(0, W, 752, ink::ruleStrong, 1.5);
             c.ruledLines(QRectF(32, 788, W - 64, 140), 28, ink::ruleLight);
         }},
        {"06_Vocabulary",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             QRectF table(40, 64, W - 80, 864);
             // A 40-tall tinted header row, then 48-tall rows below it; the frame is stroked last
             // so its border covers the ends of the rules.
             c.fillRect(QRectF(table.left(), table.top(), table.width(), 40), ink::tint);
             c.ruledLines(QRectF(table.left(), table.top() + 40, table.width(), table.height() - 40), 48,
                          ink::rule);
             c.vline(table.left() + 256, table.top(), table.bottom(), ink::ruleStrong);
             c.frame(table, ink::ruleStrong, 1.5);
         }},
    };
}

std::vector<PaperDesign> ruledPapers() {
    return {
        {"01_Narrow", [](PaperCanvas& c) { notebook(c, ink::paper, 84, 20, 72); }},
        {"02_Medium", [](PaperCanvas& c) { notebook(c, ink::paper, 100, 28, 88); }},
        {"03_Legal Pad",
         [](PaperCanvas& c) {
             // marginX 0 keeps notebook from drawing a margin; the legal pad draws its own double
             // red margin at 100 and 106 instead, and its header rule at 92 uses the same blue as
             // its rules.
             notebook(c, ink::legal, 120, 28, 0, QColor(138, 166, 196));
             c.hline(0, W, 92, QColor(138, 166, 196), 1.5);
             c.vline(100, 0, H, ink::margin);
             c.vline(106, 0, H, ink::margin);
         }},
        {"04_Steno",
         [](PaperCanvas& c) {
             notebook(c, QColor(240, 245, 232), 100, 28, 0, QColor(150, 180, 160));
             c.hline(0, W, 72, QColor(120, 160, 132), 1.5);
             // The centre line starts at the header rule (72) rather than at the top.
             c.vline(W / 2, 72, H, QColor(208, 120, 110));
         }},
        {"05_Index Card",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             c.hline(0, W, 120, ink::margin, 1.5);
             // Rules from 164 with height H - 196 end at H - 32, the same foot that notebook
             // leaves.
             c.ruledLines(QRectF(0, 164, W, H - 196), 44, ink::rule);
         }},
        {"06_Manuscript",
         [](PaperCanvas& c) {
             notebook(c, ink::cream, 112, 30, 0, QColor(196, 180, 156));
             // Two matching margins, 72 in from each side.
             c.vline(72, 0, H, QColor(222, 160, 150));
             c.vline(W - 72, 0, H, QColor(222, 160, 150));
         }},
    };
}

} // namespace scribora::generator
