// Boards and grids for games played with a pen: the games pack and the paper
// games pack.
#include "resources/generator/PaperDesigns.h"
#include "resources/generator/Stationery.h"

#include <cmath>
#include <string>

namespace scribora::generator {

namespace {

// The grey shared by the grids of several games.
const QColor pencil{70, 74, 82};
// boardFrame's default wood; draughts, reversi and backgammon pass their own colours.
const QColor walnut{112, 76, 48};

// A wooden frame around a board, with a soft shadow on the page.
void boardFrame(PaperCanvas& c, const QRectF& board, double border, const QColor& wood = walnut) {
    // The frame is the board grown by border on every side. The shadow comes first, then the wood,
    // then a lighter outline 2 points inside the frame's edge. Callers paint the board itself
    // afterwards, over the frame's middle.
    QRectF outer = board.adjusted(-border, -border, border, border);
    c.shadow(outer, 10, 0.25);
    c.fillRoundedRect(outer, 6, wood);
    c.strokeRoundedRect(outer.adjusted(2, 2, -2, -2), 5, wood.lighter(125), 1);
}

void checkerboard(PaperCanvas& c, const QRectF& board, int n, const QColor& light, const QColor& dark) {
    // The square size comes from the width alone, so the board is treated as square. The light
    // fill covers it all, and dark squares go where rank plus file is odd, which leaves the
    // top-left square light.
    double s = board.width() / n;
    c.fillRect(board, light);
    for (int r = 0; r < n; ++r)
        for (int f = 0; f < n; ++f)
            if ((r + f) % 2)
                c.fillRect(QRectF(board.left() + f * s, board.top() + r * s, s, s), dark);
}

void ticTacToe(PaperCanvas& c) {
    c.fill(ink::paper);
    const double size = 180, gapX = 48, gapY = 36;
    // Twelve grids of 180-point squares in 3 columns and 4 rows, 48 points apart across and 36
    // down. The space left over within W and H is split equally on both sides.
    double left = (W - 3 * size - 2 * gapX) / 2, top = (H - 4 * size - 3 * gapY) / 2;
    for (int i = 0; i < 12; ++i) {
        // Grid i sits in column i % 3 and row i / 3, so i = 4 is the middle of the second row.
        double x = left + (i % 3) * (size + gapX), y = top + (i / 3) * (size + gapY);
        QPainterPath hash;
        for (int k = 1; k <= 2; ++k) {
            // Two lines each way, at a third and two thirds of the square, each stopping 8 points
            // short of its edges.
            hash.moveTo(x + k * size / 3, y + 8);
            hash.lineTo(x + k * size / 3, y + size - 8);
            hash.moveTo(x + 8, y + k * size / 3);
            hash.lineTo(x + size - 8, y + k * size / 3);
        }
        c.stroke(hash, pencil, 3);
    }
}

void dotsAndBoxes(PaperCanvas& c) {
    c.fill(ink::paper);
    const int cols = 13, rows = 17;
    const double s = 48;
    // Thirteen by seventeen dots 48 points apart span 12 × 16 spacings; the rectangle passed is
    // therefore 576 × 768 points, centred.
    double left = (W - (cols - 1) * s) / 2, top = (H - (rows - 1) * s) / 2;
    c.dotGrid(QRectF(left, top, (cols - 1) * s, (rows - 1) * s), s, 3.2, pencil);
}

// A 10 × 10 sea with a shaded row and column for the coordinates.
void seaGrid(PaperCanvas& c, double left, double top, double cell, const QColor& water) {
    // The grid is 11 cells square: the first row and column are the label strip, and the 10 × 10
    // water starts one cell in.
    c.fillRect(QRectF(left + cell, top + cell, 10 * cell, 10 * cell), water);
    const QColor label(236, 236, 232);
    c.fillRect(QRectF(left + cell, top, 10 * cell, cell), label);
    c.fillRect(QRectF(left, top + cell, cell, 10 * cell), label);
    for (int i = 0; i <= 11; ++i) {
        double strong = (i == 0 || i == 1 || i == 11);
        c.hline(left + (i == 0 ? cell : 0), left + 11 * cell, top + i * cell,
                strong ? ink::ruleStrong : ink::rule);
        c.vline(left + i * cell, top + (i == 0 ? cell : 0), top + 11 * cell,
                strong ? ink::ruleStrong : ink::rule);
    }
}

void seaBattle(PaperCanvas& c) {
    c.fill(ink::paper);
    // Each sea is 11 cells of 36 points, 396 points square. The first sits 56 points from the top
    // and the second ends 56 from the bottom, with a dashed line across the middle between them.
    const double cell = 36, size = 11 * cell;
    double left = (W - size) / 2;
    seaGrid(c, left, 56, cell, QColor(220, 234, 248));
    c.dashedHline(64, W - 64, H / 2, ink::graphiteLight, 10, 8);
    seaGrid(c, left, H - 56 - size, cell, QColor(248, 230, 224));
}

void chess(PaperCanvas& c) {
    c.fill(ink::paper);
    // Eight 72-point squares make a 576-point board, 56 points from the top, inside an 18-point
    // frame.
    QRectF board((W - 576) / 2, 56, 576, 576);
    boardFrame(c, board, 18);
    checkerboard(c, board, 8, QColor(240, 220, 186), QColor(184, 138, 100));
    // A score sheet below for the moves: two columns of numbered lines.
    for (int col = 0; col < 2; ++col) {
        // Two columns at x = 64 and 400, each with eight lines from y = 712, 28 points apart. Each
        // line has a short divider 140 points from its start and a dot before it.
        double x = 64 + col * 336;
        for (int i = 0; i < 8; ++i) {
            double y = 712 + i * 28;
            c.hline(x + 24, x + 304, y, ink::ruleLight);
            c.vline(x + 164, y - 20, y, ink::ruleLight);
            c.dot(QPointF(x + 8, y - 8), 2, ink::graphiteLight);
        }
    }
}

void go(PaperCanvas& c) {
    c.fill(ink::paper);
    const int n = 19;
    const double s = 34;
    double size = (n - 1) * s;
    QRectF grid((W - size) / 2, (H - size) / 2, size, size);
    QRectF board = grid.adjusted(-26, -26, 26, 26);
    c.shadow(board, 10, 0.25);
    c.fillRect(board, QColor(222, 184, 120));
    for (int i = 0; i < n; ++i) {
        double w = (i == 0 || i == n - 1) ? 1.6 : 1;
        c.hline(grid.left(), grid.right(), grid.top() + i * s, QColor(60, 44, 28), w);
        c.vline(grid.left() + i * s, grid.top(), grid.bottom(), QColor(60, 44, 28), w);
    }
    // Dots on the 4th, 10th and 16th lines each way: the nine star points of a 19 × 19 board.
    for (int r : {3, 9, 15})
        for (int f : {3, 9, 15})
            c.fillEllipse(QPointF(grid.left() + f * s, grid.top() + r * s), 4, 4, QColor(60, 44, 28));
}

void sudokuGrid(PaperCanvas& c, double left, double top, double cell) {
    for (int i = 0; i <= 9; ++i) {
        bool box = i % 3 == 0;
        c.hline(left, left + 9 * cell, top + i * cell, box ? pencil : ink::graphiteLight, box ? 2.5 : 1);
        c.vline(left + i * cell, top, top + 9 * cell, box ? pencil : ink::graphiteLight, box ? 2.5 : 1);
    }
}

void sudoku(PaperCanvas& c) {
    c.fill(ink::paper);
    const double cell = 36, size = 9 * cell, gap = 56;
    // Four 324-point grids in a 2 × 2 arrangement with 56 points between them, 704 points each way
    // in all, centred.
    double left = (W - 2 * size - gap) / 2, top = (H - 2 * size - gap) / 2;
    for (int i = 0; i < 4; ++i)
        sudokuGrid(c, left + (i % 2) * (size + gap), top + (i / 2) * (size + gap), cell);
}

void fourInARow(PaperCanvas& c) {
    c.fill(ink::paper);
    const double hole = 60, pad = 16;
    // Seven columns by six rows of 60-point holes, plus 16 points of padding, make each board 452
    // × 392 points; the second board starts 64 points below the first.
    const double w = 7 * hole + 2 * pad, h = 6 * hole + 2 * pad;
    for (int b = 0; b < 2; ++b) {
        QRectF board((W - w) / 2, 48 + b * (h + 64), w, h);
        c.shadow(board, 8, 0.3);
        c.fillRoundedRect(board, 16, QColor(44, 96, 172));
        for (int r = 0; r < 6; ++r)
            for (int f = 0; f < 7; ++f) {
                // Each hole is a paper-coloured disc of radius 24 (0.4 of the hole pitch) with a
                // darker blue rim.
                QPointF centre(board.left() + pad + (f + 0.5) * hole, board.top() + pad + (r + 0.5) * hole);
                c.fillEllipse(centre, hole * 0.4, hole * 0.4, ink::paper);
                c.strokeEllipse(centre, hole * 0.4, hole * 0.4, QColor(28, 64, 120), 2);
            }
        // Feet of the stand.
        c.fillRoundedRect(QRectF(board.left() - 18, board.bottom() - 10, 34, 20), 6, QColor(34, 78, 146));
        c.fillRoundedRect(QRectF(board.right() - 16, board.bottom() - 10, 34, 20), 6, QColor(34, 78, 146));
    }
}

void mills(PaperCanvas& c) {
    c.fill(QColor(246, 238, 222));
    QPointF centre(W / 2, H / 2);
    const QColor line(96, 70, 48);
    QPainterPath board;
    // Three nested squares of half-size 300, 200 and 100 around the centre. The four joining lines
    // run from the outer square to the inner one through the midpoint of each side.
    for (double half : {300.0, 200.0, 100.0})
        board.addRect(QRectF(centre.x() - half, centre.y() - half, 2 * half, 2 * half));
    board.moveTo(centre.x(), centre.y() - 300);
    board.lineTo(centre.x(), centre.y() - 100);
    board.moveTo(centre.x(), centre.y() + 100);
    board.lineTo(centre.x(), centre.y() + 300);
    board.moveTo(centre.x() - 300, centre.y());
    board.lineTo(centre.x() - 100, centre.y());
    board.moveTo(centre.x() + 100, centre.y());
    board.lineTo(centre.x() + 300, centre.y());
    c.stroke(board, line, 3);
    // Every (dx, dy) pair except the centre gives 8 points per square, 24 in all. Each is filled
    // in the background colour before its ring is drawn, so the board's lines stop at the ring.
    for (double half : {300.0, 200.0, 100.0})
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (dx || dy) {
                    QPointF p = centre + QPointF(dx * half, dy * half);
                    c.fillEllipse(p, 13, 13, QColor(246, 238, 222));
                    c.strokeEllipse(p, 13, 13, line, 3);
                }
}

void draughts(PaperCanvas& c) {
    c.fill(ink::paper);
    // Ten 64-point squares make a 640-point board, centred both ways, in a darker frame.
    QRectF board((W - 640) / 2, (H - 640) / 2, 640, 640);
    boardFrame(c, board, 20, QColor(64, 44, 32));
    checkerboard(c, board, 10, QColor(238, 226, 204), QColor(170, 72, 60));
}

void reversi(PaperCanvas& c) {
    c.fill(ink::paper);
    QRectF board((W - 640) / 2, (H - 640) / 2, 640, 640);
    boardFrame(c, board, 20, QColor(40, 52, 44));
    c.fillRect(board, QColor(46, 128, 82));
    // Eight 80-point squares. The nine lines each way include the outer edges, and four dots mark
    // the crossings two lines in from each corner.
    double s = board.width() / 8;
    for (int i = 0; i <= 8; ++i) {
        c.hline(board.left(), board.right(), board.top() + i * s, QColor(20, 70, 42), 1.5);
        c.vline(board.left() + i * s, board.top(), board.bottom(), QColor(20, 70, 42), 1.5);
    }
    for (int r : {2, 6})
        for (int f : {2, 6})
            c.fillEllipse(QPointF(board.left() + f * s, board.top() + r * s), 5, 5, QColor(20, 70, 42));
    // The opening position.
    for (int r = 3; r <= 4; ++r)
        for (int f = 3; f <= 4; ++f) {
            QPointF centre(board.left() + (f + 0.5) * s, board.top() + (r + 0.5) * s);
            // The four centre discs alternate: (3,4) and (4,3) are dark, (3,3) and (4,4) light,
            // each over a shadow disc 2 points lower.
            bool dark = (r + f) % 2 == 1;
            c.fillEllipse(centre + QPointF(0, 2), s * 0.38, s * 0.38, QColor(0, 0, 0, 60));
            c.fillEllipse(centre, s * 0.38, s * 0.38, dark ? QColor(36, 38, 42) : QColor(246, 246, 240));
        }
}

void backgammon(PaperCanvas& c) {
    c.fill(ink::paper);
    // The board stands upright: points grow from the left and right rails,
    // the bar runs across the middle.
    QRectF board(84, 56, 600, 848);
    boardFrame(c, board, 20, QColor(96, 62, 38));
    c.fillRect(board, QColor(52, 104, 78));
    const double bar = 40, pointLength = 260;
    // With a 40-point bar, each half is 404 points high and holds six points about 67.3 points
    // wide. Points with i below 6 fall in the upper half, and the rest start below the bar.
    double half = (board.height() - bar) / 2, pw = half / 6;
    c.fillRect(QRectF(board.left(), board.top() + half, board.width(), bar), QColor(96, 62, 38));
    const QColor colours[] = {QColor(238, 224, 194), QColor(184, 70, 56)};
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 12; ++i) {
            double y = board.top() + (i < 6 ? i * pw : half + bar + (i - 6) * pw);
            double base = side == 0 ? board.left() : board.right();
            // Each triangle's base lies on its rail and its tip 260 points in, so tips from
            // opposite rails leave 80 points between them across the 600-point board.
            double tip = side == 0 ? base + pointLength : base - pointLength;
            QPainterPath point;
            point.moveTo(base, y);
            point.lineTo(tip, y + pw / 2);
            point.lineTo(base, y + pw);
            point.closeSubpath();
            // Colours alternate along each rail, and side shifts the pattern by one, so points
            // facing each other across the board differ.
            c.fillPath(point, colours[(i + side) % 2]);
        }
}

void crossword(PaperCanvas& c) {
    c.fill(ink::paper);
    // A symmetric 15 × 15 pattern: rows 8–14 mirror rows 6–0.
    const std::string top[] = {
        "....#.....#....", "....#.....#....", "...............", "...#...#....###",
        "###....#...#...", "......#...#....", ".....#...#.....", "#...#.....#...#",
    };
    const double cell = 44, size = 15 * cell;
    double left = (W - size) / 2, topY = 64;
    for (int r = 0; r < 15; ++r)
        for (int f = 0; f < 15; ++f) {
            // Rows 0–7 are read as listed. A cell in a later row takes the cell at (14 - r, 14 -
            // f), a half turn about the grid's centre: (9, 2) reads row 5, column 12. Row 7 maps
            // onto itself.
            char v = r <= 7 ? top[r][f] : top[14 - r][14 - f];
            if (v == '#')
                c.fillRect(QRectF(left + f * cell, topY + r * cell, cell, cell), QColor(48, 50, 56));
        }
    // Sixteen lines each way, 44 points apart; the outer two are 2 points thick.
    for (int i = 0; i <= 15; ++i) {
        c.hline(left, left + size, topY + i * cell, pencil, i % 15 == 0 ? 2 : 1);
        c.vline(left + i * cell, topY, topY + size, pencil, i % 15 == 0 ? 2 : 1);
    }
    // Lines for the clues below the grid.
    c.ruledLines(QRectF(left, topY + size + 44, size / 2 - 16, 150), 30, ink::ruleLight);
    c.ruledLines(QRectF(left + size / 2 + 16, topY + size + 44, size / 2 - 16, 150), 30, ink::ruleLight);
}

} // namespace

// Each entry pairs a paper's name, which begins with a two-digit number, with the function that
// draws it.
std::vector<PaperDesign> gamesPapers() {
    return {
        {"01_Tic Tac Toe", ticTacToe},
        {"02_Dots And Boxes", dotsAndBoxes},
        {"03_Sea Battle", seaBattle},
        {"04_Chess", chess},
        {"05_Go", go},
        {"06_Sudoku", sudoku},
    };
}

// Six more designs in the same form.
std::vector<PaperDesign> paperGamesPapers() {
    return {
        {"01_Four In A Row", fourInARow}, {"02_Mills", mills},           {"03_Draughts", draughts},
        {"04_Reversi", reversi},          {"05_Backgammon", backgammon}, {"06_Crossword", crossword},
    };
}

} // namespace scribora::generator
