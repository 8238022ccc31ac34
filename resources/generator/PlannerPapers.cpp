// Lists, planners and office sheets: the lifestyle, business and business
// plus packs. Headers are tinted bands rather than printed words, so every
// paper suits any language.
#include "resources/generator/PaperDesigns.h"
#include "resources/generator/Stationery.h"

#include <cmath>

namespace scribora::generator {

namespace {

// Each accent has a pale tint of the same hue; the tints fill bands and cells and the accents draw
// the rules.
const QColor sage{150, 184, 160};
const QColor sageTint{232, 242, 234};
const QColor rose{214, 150, 150};
const QColor roseTint{248, 234, 232};
const QColor sand{206, 176, 128};
const QColor sandTint{246, 238, 222};
const QColor slate{120, 140, 166};
const QColor slateTint{232, 238, 246};

// A header band with a title rule, the usual top of a planner page.
void header(PaperCanvas& c, const QColor& tint, const QColor& line, double height = 88) {
    // The band fills the full width from the top down to height. A 1.5-point rule closes it, and a
    // shorter title rule from x 48 to 320 runs 24 points above that rule.
    c.fillRect(QRectF(0, 0, W, height), tint);
    c.hline(0, W, height, line, 1.5);
    c.hline(48, 320, height - 24, line, 1);
}

// Rows with a check box at the start of each.
void checklist(PaperCanvas& c, const QRectF& area, double spacing, const QColor& line, const QColor& box) {
    // The first rule is one spacing below the area's top, so the top edge is the top of the first
    // row; with top 112 and spacing 34, the rules fall at 146, 180 and so on down to the bottom.
    for (double y = area.top() + spacing; y <= area.bottom() + 0.01; y += spacing) {
        c.hline(area.left(), area.right(), y, line);
        // The 16-point box sits 10 points in, centred in the row above its rule: for a rule at 146
        // with spacing 34 it spans 121 to 137, centred on 129.
        c.checkBox(QPointF(area.left() + 10, y - spacing / 2 - 8), 16, box);
    }
}

// A labelled block of a planner: a tinted title strip and ruled lines below.
void block(PaperCanvas& c, const QRectF& area, const QColor& tint, const QColor& line, double spacing = 28) {
    c.fillRect(QRectF(area.left(), area.top(), area.width(), 28), tint);
    // Lines start one spacing below the 28-point strip, stay 8 points in from each side and stop 4
    // points above the bottom; a 200-point block with spacing 28 gets lines at 56, 84 … 196 below
    // its top.
    c.ruledLines(QRectF(area.left() + 8, area.top() + 28 + spacing, area.width() - 16,
                        area.height() - 28 - spacing - 4),
                 spacing, ink::ruleLight);
    c.frame(area, line);
}

} // namespace

std::vector<PaperDesign> lifestylePapers() {
    return {
        {"01_To Do",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             header(c, sageTint, sage);
             checklist(c, QRectF(48, 112, W - 96, 816), 34, ink::ruleLight, sage);
         }},
        {"02_Shopping",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             header(c, sandTint, sand);
             checklist(c, QRectF(40, 112, W / 2 - 64, 816), 34, ink::ruleLight, sand);
             // Both columns are 320 wide, at 40–360 and 408–728, with the divider at 384 midway
             // between them.
             checklist(c, QRectF(W / 2 + 24, 112, W / 2 - 64, 816), 34, ink::ruleLight, sand);
             c.vline(W / 2, 124, 928, sand);
         }},
        {"03_Journal",
         [](PaperCanvas& c) {
             c.fill(ink::cream);
             // A date circle and a title rule, then generous lines.
             c.strokeEllipse(QPointF(92, 84), 40, 40, rose, 1.5);
             c.hline(156, W - 48, 104, rose, 1.2);
             c.ruledLines(QRectF(48, 168, W - 96, 760), 32, QColor(214, 196, 176));
         }},
        {"04_Weekly",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             header(c, slateTint, slate, 72);
             // Four rows of blocks fill 96 to 928: h = (960 − 96 − 32 − 36) / 4 = 199 and w = (768
             // − 96 − 12) / 2 = 330, two blocks per row.
             double top = 96, gap = 12, h = (H - top - 32 - 3 * gap) / 4, w = (W - 96 - gap) / 2;
             for (int i = 0; i < 8; ++i) {
                 double x = 48 + (i % 2) * (w + gap), y = top + (i / 2) * (h + gap);
                 // The eighth cell is a dotted notes area instead of a block; blocks 5 and 6, the
                 // last two before it, take the rose tint.
                 if (i == 7)
                     c.dotGrid(QRectF(x + 14, y + 14, w - 28, h - 28), 16, 1, ink::dots); // notes
                 else
                     block(c, QRectF(x, y, w, h), i >= 5 ? roseTint : slateTint, slate);
                 if (i == 7)
                     c.frame(QRectF(x, y, w, h), slate);
             }
         }},
        {"05_Recipe",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             header(c, roseTint, rose, 104);
             // Servings and time boxes in the header.
             for (int i = 0; i < 3; ++i)
                 c.strokeRoundedRect(QRectF(420 + i * 104, 24, 88, 52), 8, rose, 1.2);
             // Ingredients with bullets on the left, the method on the right.
             for (double y = 168; y <= 928; y += 32) {
                 c.hline(48, 256, y, ink::ruleLight);
                 c.dot(QPointF(56, y - 12), 3, rose);
             }
             c.vline(280, 132, 928, rose);
             c.ruledLines(QRectF(304, 168, W - 352, 760), 32, ink::ruleLight);
         }},
        {"06_Habits",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             header(c, sageTint, sage, 72);
             // A habit per row, a day per column; every seventh day tinted.
             const double left = 40, labels = 176, top = 112, cell = 17.5, row = 26;
             const int days = 31, rows = 31;
             double right = left + labels + days * cell, bottom = top + 24 + rows * row;
             // Columns 6, 13, 20 and 27 are tinted first, so the rules lie on top of them.
             for (int d = 6; d < days; d += 7)
                 c.fillRect(QRectF(left + labels + d * cell, top, cell, bottom - top), sageTint);
             for (int r = 0; r <= rows; ++r)
                 c.hline(left, right, top + 24 + r * row, r == 0 ? sage : ink::ruleLight, r == 0 ? 1.5 : 1);
             for (int d = 0; d <= days; ++d)
                 c.vline(left + labels + d * cell, top, bottom, d == 0 ? sage : ink::ruleLight,
                         d == 0 ? 1.5 : 1);
             c.frame(QRectF(left, top, right - left, bottom - top), sage);
         }},
    };
}

std::vector<PaperDesign> businessPapers() {
    return {
        {"01_Meeting Notes",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             // Date, attendees and subject fields, the notes, then actions.
             c.fillRect(QRectF(0, 0, W, 144), slateTint);
             c.hline(48, 360, 56, slate);
             c.hline(408, W - 48, 56, slate);
             c.hline(48, W - 48, 108, slate);
             c.hline(0, W, 144, slate, 1.5);
             c.ruledLines(QRectF(48, 184, W - 96, 520), 30, ink::ruleLight);
             c.fillRect(QRectF(48, 736, W - 96, 28), slateTint);
             // The checklist gives five 32-point rows from 764 to 924, and the frame from 736
             // encloses them together with their 28-point strip.
             checklist(c, QRectF(48, 764, W - 96, 160), 32, ink::ruleLight, slate);
             c.frame(QRectF(48, 736, W - 96, 188), slate);
         }},
        {"02_Daily Schedule",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             header(c, slateTint, slate, 80);
             // Hours from 7 to 21 on the left, half hours dashed.
             const double top = 112, hour = 54, left = 104;
             // Sixteen hour rules from 112 to 922 bound fifteen 54-point hours; the first and the
             // last are in the accent.
             for (int h = 0; h <= 15; ++h) {
                 double y = top + h * hour;
                 c.hline(48, W - 240, y, h == 0 || h == 15 ? slate : ink::rule);
                 if (h < 15)
                     c.dashedHline(left, W - 240, y + hour / 2, ink::ruleLight, 4, 4);
             }
             c.vline(left, top, top + 15 * hour, slate);
             // A side column for priorities and notes.
             c.fillRect(QRectF(W - 216, top, 168, 28), slateTint);
             // The side column spans x 552 to 720. Its checklist fits eight 32-point rows into 260
             // points, followed by a second strip at 436 and a dot grid below it.
             checklist(c, QRectF(W - 216, top + 28, 168, 260), 32, ink::ruleLight, slate);
             c.fillRect(QRectF(W - 216, top + 324, 168, 28), slateTint);
             c.dotGrid(QRectF(W - 204, top + 376, 144, 432), 16, 1, ink::dots);
             c.frame(QRectF(W - 216, top, 168, 15 * hour), slate);
         }},
        {"03_Storyboard",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             // Six 16:9 panels, each with lines for the shot's notes.
             const double w = 312, h = w * 9 / 16, gapX = 48, top = 56;
             for (int i = 0; i < 6; ++i) {
                 double x = 48 + (i % 2) * (w + gapX), y = top + (i / 2) * 296;
                 c.fillRect(QRectF(x, y, w, h), QColor(244, 245, 247));
                 c.frame(QRectF(x, y, w, h), ink::graphite, 1.5);
                 c.ruledLines(QRectF(x, y + h + 28, w, 56), 28, ink::ruleLight);
             }
         }},
        {"04_Project Plan",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             header(c, slateTint, slate, 72);
             // Tasks down the left, four weeks of five working days across.
             const double left = 240, top = 136, day = (W - 48 - left) / 20, row = 32;
             c.fillRect(QRectF(48, top - 40, W - 96, 40), slateTint);
             for (int r = 0; r <= 24; ++r)
                 c.hline(48, W - 48, top + r * row, r == 0 ? slate : ink::ruleLight);
             for (int d = 0; d <= 20; ++d)
                 c.vline(left + d * day, top - (d % 5 == 0 ? 40 : 12), top + 24 * row,
                         d % 5 == 0 ? slate : ink::ruleLight);
             c.frame(QRectF(48, top - 40, W - 96, 40 + 24 * row), slate, 1.5);
         }},
        {"05_Wireframe",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             c.dotGrid(QRectF(24, 24, W - 48, H - 48), 16, 0.9, ink::graphiteLight);
             // A browser window and a phone outline to sketch screens in.
             QRectF window(64, 72, 640, 440);
             // Each outline is first filled with paper so the dot grid does not show inside it.
             c.fillRoundedRect(window, 10, ink::paper);
             c.strokeRoundedRect(window, 10, ink::graphite, 1.5);
             c.hline(window.left(), window.right(), window.top() + 36, ink::graphite);
             for (int i = 0; i < 3; ++i)
                 c.strokeEllipse(QPointF(window.left() + 20 + i * 18, window.top() + 18), 5, 5, ink::graphite,
                                 1);
             c.strokeRoundedRect(QRectF(window.left() + 84, window.top() + 9, 380, 18), 9, ink::graphiteLight,
                                 1);
             QRectF phone(96, 560, 200, 360);
             c.fillRoundedRect(phone, 26, ink::paper);
             c.strokeRoundedRect(phone, 26, ink::graphite, 1.5);
             c.strokeRoundedRect(phone.adjusted(10, 34, -10, -34), 4, ink::graphiteLight, 1);
             QRectF tablet(360, 560, 312, 360);
             c.fillRoundedRect(tablet, 20, ink::paper);
             c.strokeRoundedRect(tablet, 20, ink::graphite, 1.5);
             c.strokeRoundedRect(tablet.adjusted(16, 24, -16, -24), 4, ink::graphiteLight, 1);
         }},
        {"06_Ledger",
         [](PaperCanvas& c) {
             c.fill(QColor(246, 250, 244));
             // Date, description and three money columns, green-lined.
             const QColor line(150, 190, 160), light(204, 226, 208);
             c.fillRect(QRectF(0, 0, W, 96), QColor(228, 240, 228));
             c.hline(0, W, 96, line, 1.5);
             // Light rows are drawn every 25 points from 128 to 928; the rule at 128 is then
             // redrawn darker as the bottom of the column heading.
             for (double y = 128; y <= 928; y += 25)
                 c.hline(32, W - 32, y, light);
             c.hline(32, W - 32, 128, line);
             for (double x : {104.0, 440.0, 552.0, 664.0})
                 c.vline(x, 96, 928, line);
             // A second rule 4 points left of the one at 440 makes a double rule before the money
             // columns, which span 440–552, 552–664 and 664–736.
             c.vline(436, 96, 928, line);
             c.hline(32, W - 32, 928, line, 1.5);
         }},
    };
}

std::vector<PaperDesign> businessPlusPapers() {
    return {
        {"01_Task Board",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             // Three columns: waiting, doing, done.
             const QColor tints[] = {roseTint, sandTint, sageTint};
             const QColor lines[] = {rose, sand, sage};
             // Three 208-point columns with 24-point gutters, at x 48, 280 and 512.
             double w = (W - 48 * 2 - 24 * 2) / 3;
             for (int i = 0; i < 3; ++i) {
                 double x = 48 + i * (w + 24);
                 c.fillRoundedRect(QRectF(x, 40, w, 48), 8, tints[i]);
                 c.hline(x, x + w, 88, lines[i], 2);
                 c.dotGrid(QRectF(x + 12, 112, w - 24, 800), 16, 0.9, ink::graphiteLight);
             }
         }},
        {"02_SWOT",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             const QColor tints[] = {sageTint, roseTint, slateTint, sandTint};
             const QColor lines[] = {sage, rose, slate, sand};
             // Quadrants are 328 × 424 with 16-point gutters. Index 0 to 3 runs left to right,
             // then top to bottom, pairing sage, rose, slate and sand in that order.
             double w = (W - 96 - 16) / 2, h = (H - 96 - 16) / 2;
             for (int i = 0; i < 4; ++i) {
                 QRectF box(48 + (i % 2) * (w + 16), 48 + (i / 2) * (h + 16), w, h);
                 c.fillRect(QRectF(box.left(), box.top(), box.width(), 44), tints[i]);
                 // Lines begin 32 points below the 44-point strip, 16 points in from the sides,
                 // and stop 16 points above the bottom.
                 c.ruledLines(QRectF(box.left() + 16, box.top() + 76, box.width() - 32, box.height() - 92),
                              30, ink::ruleLight);
                 c.frame(box, lines[i], 1.5);
             }
         }},
        {"03_Month",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             c.hline(48, 400, 72, slate, 1.5);
             // Seven days across, six weeks down, with a weekday strip.
             const double left = 32, top = 112, w = (W - 64) / 7.0, h = 128;
             c.fillRect(QRectF(left, top, W - 64, 32), slateTint);
             for (int d = 5; d < 7; ++d)
                 c.fillRect(QRectF(left + d * w, top + 32, w, 6 * h), QColor(246, 248, 251));
             for (int r = 0; r <= 6; ++r)
                 c.hline(left, W - left, top + 32 + r * h, r == 0 ? slate : ink::ruleLight);
             for (int d = 0; d <= 7; ++d)
                 c.vline(left + d * w, top, top + 32 + 6 * h, d == 0 || d == 7 ? slate : ink::ruleLight);
             c.hline(left, W - left, top, slate);
             for (int r = 0; r < 6; ++r)
                 for (int d = 0; d < 7; ++d)
                     c.strokeRoundedRect(QRectF(left + d * w + 6, top + 38 + r * h, 22, 20), 4,
                                         ink::ruleLight, 1);
         }},
        {"04_Mind Map",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             c.dotGrid(QRectF(24, 24, W - 48, H - 48), 24, 1.1, ink::dots);
             QPointF centre(W / 2, H / 2);
             // Six branches drawn faintly from the central idea.
             for (int i = 0; i < 6; ++i) {
                 // Angles run from 30° in 60° steps, so no branch is horizontal. The ends lie on
                 // an ellipse 280 wide and 320 tall around the centre; i = 1, for example, ends at
                 // (384, 800).
                 double angle = M_PI / 6 + i * M_PI / 3;
                 QPointF end = centre + QPointF(std::cos(angle) * 280, std::sin(angle) * 320);
                 QPainterPath branch(centre);
                 branch.quadTo(centre + QPointF(std::cos(angle) * 160, std::sin(angle) * 60), end);
                 c.stroke(branch, ink::ruleLight, 2);
                 // Nodes are filled with paper before their outline to hide the branch end and the
                 // dots beneath; the centre box drawn after the loop covers the branch starts.
                 c.fillEllipse(end, 64, 36, ink::paper);
                 c.strokeEllipse(end, 64, 36, slate, 1.2);
             }
             c.fillRoundedRect(QRectF(centre.x() - 110, centre.y() - 56, 220, 112), 28, slateTint);
             c.strokeRoundedRect(QRectF(centre.x() - 110, centre.y() - 56, 220, 112), 28, slate, 2);
         }},
        {"05_Expenses",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             header(c, sandTint, sand, 80);
             // The five verticals bound four columns, the last one lying on the right margin at
             // 728; 26 rows of 30 run from 112 to 892, with rows 0 and 1 in the accent.
             const double top = 112, row = 30, cols[] = {40, 128, 448, 568, 728};
             c.fillRect(QRectF(40, top, W - 80, row), sandTint);
             for (int r = 0; r <= 26; ++r)
                 c.hline(40, W - 40, top + r * row, r <= 1 ? sand : ink::ruleLight);
             for (double x : cols)
                 c.vline(x, top, top + 26 * row, sand);
             // Total line.
             c.hline(448, W - 40, top + 26 * row + 4, sand, 1);
             c.hline(448, W - 40, top + 26 * row + 8, sand, 1);
         }},
        {"06_Priorities",
         [](PaperCanvas& c) {
             c.fill(ink::paper);
             // Urgent / important quadrants around two axes.
             const QColor tints[] = {roseTint, sageTint, sandTint, slateTint};
             double size = 320;
             // The origin at (400, 488) places the 640-point square of quadrants at 80–720 across
             // and 168–808 down.
             QPointF o(W / 2 + 16, H / 2 + 8);
             for (int i = 0; i < 4; ++i) {
                 QRectF box(o.x() - size + (i % 2) * size, o.y() - size + (i / 2) * size, size, size);
                 // Tints are inset 6 points, leaving a white gutter along the axes and around the
                 // outside.
                 c.fillRect(box.adjusted(6, 6, -6, -6), tints[i]);
             }
             c.vline(o.x(), o.y() - size - 24, o.y() + size, ink::graphite, 2);
             c.hline(o.x() - size, o.x() + size + 24, o.y(), ink::graphite, 2);
             QPainterPath arrows;
             // Open chevrons whose tips lie 4 points beyond the axis ends, at y 140 and x 748.
             arrows.moveTo(o.x() - 8, o.y() - size - 12);
             arrows.lineTo(o.x(), o.y() - size - 28);
             arrows.lineTo(o.x() + 8, o.y() - size - 12);
             arrows.moveTo(o.x() + size + 12, o.y() - 8);
             arrows.lineTo(o.x() + size + 28, o.y());
             arrows.lineTo(o.x() + size + 12, o.y() + 8);
             c.stroke(arrows, ink::graphite, 2);
         }},
    };
}

} // namespace scribora::generator
