// Playing fields drawn to their real proportions for tactics and scoring:
// the sports pack and the sports coach pack. Fields run up the portrait page.
#include "resources/generator/PaperDesigns.h"
#include "resources/generator/Stationery.h"

#include <cmath>

namespace scribora::generator {

namespace {

const QColor grass{92, 148, 82};
const QColor grassStripe{100, 157, 89};
const QColor lines{250, 252, 248};

// Field coordinates in metres: x across the field, y along it, origin at the
// top-left corner of the playing area, centred on the page.
class Field {
public:
    Field(double widthMetres, double lengthMetres, double maxWidth = 600, double maxLength = 848)
        : width_(widthMetres), length_(lengthMetres) {
        // The scale, in points per metre, is the smaller of the two fits, so the field keeps its
        // proportions: Field(68, 105, 560, 820) gets min(8.24, 7.81) = 7.81, is drawn 531 wide by
        // 820 long, and is centred on the W by H page.
        scale_ = std::min(maxWidth / widthMetres, maxLength / lengthMetres);
        origin_ = QPointF((W - widthMetres * scale_) / 2, (H - lengthMetres * scale_) / 2);
    }
    QPointF at(double x, double y) const { return origin_ + QPointF(x * scale_, y * scale_); }
    // The rectangle is built from its two mapped corners, so its size in metres scales by the same
    // factor as its position.
    QRectF rect(double x, double y, double w, double h) const { return QRectF(at(x, y), at(x + w, y + h)); }
    QRectF area() const { return rect(0, 0, width_, length_); }
    // Converts a distance in metres to page points, without the origin offset.
    double len(double metres) const { return metres * scale_; }
    double width() const { return width_; }
    double length() const { return length_; }

private:
    double width_, length_, scale_;
    QPointF origin_;
};

QPainterPath rectPath(const QRectF& r) {
    QPainterPath p;
    p.addRect(r);
    return p;
}

// An arc of a circle centred at `centre` (metres), angles in degrees as Qt counts them.
QPainterPath arc(const Field& f, double cx, double cy, double radius, double start, double sweep) {
    // The circle's bounding box is mapped from metres while the angles are used as given; the
    // circle stays round because both axes share one scale.
    QRectF box = f.rect(cx - radius, cy - radius, 2 * radius, 2 * radius);
    QPainterPath p;
    // arcMoveTo starts the path at the arc's first point, so stroking draws only the arc, with no
    // line from the origin.
    p.arcMoveTo(box, start);
    p.arcTo(box, start, sweep);
    return p;
}

void stripes(PaperCanvas& c, const Field& f, double every, const QColor& a, const QColor& b, double apron) {
    // The ground is widened by `apron` points on every side of the field before the bands go on.
    c.fillRect(f.area().adjusted(-apron, -apron, apron, apron), a);
    // Bands `every` metres long alternate, and the even-numbered ones get the second colour; the
    // last band is cut at the field's end. With 105/16 m bands the football pitch gets 16 bands, 8
    // of them striped. The apron is turned back into metres by dividing by len(1), so the bands
    // reach across it sideways but not past the ends.
    for (int i = 0; i * every < f.length(); i += 2)
        c.fillRect(f.rect(-apron / f.len(1), i * every, f.width() + 2 * apron / f.len(1),
                          std::min(every, f.length() - i * every)),
                   b);
}

// One end of a football pitch; `top` picks the end at y = 0.
void footballEnd(PaperCanvas& c, const Field& f, bool top, double lw) {
    double cx = f.width() / 2;
    // When `top` is false, the lambdas measure distances from the far end, so one set of numbers
    // draws both ends.
    auto y = [&](double d) { return top ? d : f.length() - d; };
    auto box = [&](double w, double d) {
        return top ? f.rect(cx - w / 2, 0, w, d) : f.rect(cx - w / 2, f.length() - d, w, d);
    };
    // The penalty area is 40.32 by 16.5 m and the goal area 18.32 by 5.5 m, both centred on the
    // goal.
    c.stroke(rectPath(box(40.32, 16.5)), lines, lw);
    c.stroke(rectPath(box(18.32, 5.5)), lines, lw);
    c.fillEllipse(f.at(cx, y(11)), lw * 1.4, lw * 1.4, lines);
    // The arc outside the penalty area: 9.15 m around the spot, beyond 16.5 m.
    double half = std::acos(5.5 / 9.15) * 180 / M_PI;
    // Qt counts angles counter-clockwise from three o'clock with y pointing down the page, so 270
    // faces into the field at the top end and 90 at the bottom end.
    c.stroke(arc(f, cx, y(11), 9.15, top ? 270 - half : 90 - half, 2 * half), lines, lw);
    // The goal behind the line.
    QRectF goal = top ? f.rect(cx - 3.66, -2, 7.32, 2) : f.rect(cx - 3.66, f.length(), 7.32, 2);
    // The goal lies in the 2 m behind the goal line, outside the playing area.
    c.stroke(rectPath(goal), lines, lw);
    // Corner arcs.
    c.stroke(arc(f, 0, y(0), 1, top ? 270 : 0, 90), lines, lw);
    // The 1 m corner quarter circles face into the field: top-left from 270 to 360 and top-right
    // from 180 to 270; at the bottom end they run from 0 to 90 and from 90 to 180.
    c.stroke(arc(f, f.width(), y(0), 1, top ? 180 : 90, 90), lines, lw);
}

void footballPitch(PaperCanvas& c) {
    Field f(68, 105, 560, 820);
    c.fill(QColor(72, 122, 66));
    stripes(c, f, 105.0 / 16, grass, grassStripe, f.len(3));
    const double lw = 2;
    c.stroke(rectPath(f.area()), lines, lw);
    // The rectangle over the first 52.5 m draws the halfway line as its lower edge.
    c.stroke(rectPath(f.rect(0, 0, 68, 52.5)), lines, lw);
    c.strokeEllipse(f.at(34, 52.5), f.len(9.15), f.len(9.15), lines, lw);
    c.fillEllipse(f.at(34, 52.5), 3, 3, lines);
    footballEnd(c, f, true, lw);
    footballEnd(c, f, false, lw);
}

void halfPitch(PaperCanvas& c) {
    // The attacking half, larger, with room for arrows and players.
    Field f(68, 52.5 + 4, 640, 860);
    c.fill(QColor(72, 122, 66));
    stripes(c, f, 56.5 / 9, grass, grassStripe, f.len(2));
    const double lw = 2.5;
    Field pitch = f; // the half runs from the goal line (y = 2) to the halfway line
    // The field is 56.5 m long: the goal takes y = 0 to 2 and the 52.5 m half follows it; the
    // scale is min(640/68, 860/56.5) ≈ 9.41.
    QRectF area = f.rect(0, 2, 68, 52.5);
    c.stroke(rectPath(area), lines, lw);
    double cx = 34;
    c.stroke(rectPath(f.rect(cx - 20.16, 2, 40.32, 16.5)), lines, lw);
    c.stroke(rectPath(f.rect(cx - 9.16, 2, 18.32, 5.5)), lines, lw);
    // The spot at y = 13 is 11 m from the goal line at y = 2.
    c.fillEllipse(f.at(cx, 13), 3.5, 3.5, lines);
    double half = std::acos(5.5 / 9.15) * 180 / M_PI;
    c.stroke(arc(f, cx, 13, 9.15, 270 - half, 2 * half), lines, lw);
    c.stroke(rectPath(f.rect(cx - 3.66, 0, 7.32, 2)), lines, lw);
    // The centre arc sits on the halfway line at 54.5, and sweeping from 0 through 180 draws only
    // the half that lies inside this field.
    c.stroke(arc(f, cx, 54.5, 9.15, 0, 180), lines, lw);
    c.fillEllipse(f.at(cx, 54.5), 3.5, 3.5, lines);
    // Corner arcs at both ends of the goal line at y = 2, facing into the field.
    c.stroke(arc(pitch, 0, 2, 1, 270, 90), lines, lw);
    c.stroke(arc(pitch, 68, 2, 1, 180, 90), lines, lw);
}

const QColor woodLight{228, 190, 138};
const QColor woodDark{214, 174, 122};
const QColor courtBlue{58, 96, 142};

void woodFloor(PaperCanvas& c, const QRectF& area) {
    c.fillRect(area, woodLight);
    int i = 0;
    // Boards are 24 points wide and every second one is darker; a thin seam is drawn at each
    // board's left edge.
    for (double x = area.left(); x < area.right(); x += 24, ++i) {
        if (i % 2)
            c.fillRect(QRectF(x, area.top(), 24, area.height()), woodDark);
        c.vline(x, area.top(), area.bottom(), QColor(196, 154, 104), 0.5);
    }
}

// One half of a basketball court seen from its baseline at `top` (FIBA sizes).
void basketballEnd(PaperCanvas& c, const Field& f, bool top, double lw, const QColor& ink) {
    double cx = 7.5;
    auto y = [&](double d) { return top ? d : f.length() - d; };
    // The key is 4.9 by 5.8 m, centred on x = 7.5, the middle of the court; the 1.8 m free-throw
    // circle is centred on its far edge.
    QRectF key = top ? f.rect(cx - 2.45, 0, 4.9, 5.8) : f.rect(cx - 2.45, f.length() - 5.8, 4.9, 5.8);
    c.fillRect(key, courtBlue);
    c.stroke(rectPath(key), ink, lw);
    // Free-throw circle, three-point line with its straight parts, restricted arc.
    c.strokeEllipse(f.at(cx, y(5.8)), f.len(1.8), f.len(1.8), ink, lw);
    // The straight parts run 0.9 m in from each sideline, which is 6.6 m from the basket's centre
    // at 1.575 m. They end where the 6.75 m arc reaches that distance, at 1.575 + √(6.75² − 6.6²)
    // ≈ 2.99 m from the baseline.
    double straight = 1.575 + std::sqrt(6.75 * 6.75 - 6.6 * 6.6);
    QPainterPath three;
    three.moveTo(f.at(0.9, y(0)));
    three.lineTo(f.at(0.9, y(straight)));
    // The half sweep is asin(6.6 / 6.75) ≈ 77.9 degrees. The top arc therefore starts at 192.1
    // degrees, exactly where the left straight ends, and sweeps 155.8 degrees through 270; the
    // bottom end mirrors this clockwise through 90.
    double sweep = std::asin(6.6 / 6.75) * 180 / M_PI;
    QRectF circle = f.rect(cx - 6.75, y(1.575) - 6.75, 13.5, 13.5);
    // The arc bulges away from the baseline: downwards for the top end.
    if (top)
        three.arcTo(circle, 180 + (90 - sweep), 2 * sweep);
    else
        three.arcTo(circle, 180 - (90 - sweep), -2 * sweep);
    // arcTo carries the path on, so the right straight starts at the arc's end and runs back to
    // the baseline at x = 14.1.
    three.lineTo(f.at(14.1, y(0)));
    c.stroke(three, ink, lw);
    // The restricted arc of 1.25 m around the basket is a half circle facing into the court.
    c.stroke(arc(f, cx, y(1.575), 1.25, top ? 180 : 0, 180), ink, lw);
    // Backboard and ring.
    c.hline(f.at(cx - 0.9, 0).x(), f.at(cx + 0.9, 0).x(), f.at(0, y(1.2)).y(), ink, lw * 1.5);
    // The ring has a radius of 0.23 m and sits at the basket's centre, 1.575 m out.
    c.strokeEllipse(f.at(cx, y(1.575)), f.len(0.23), f.len(0.23), QColor(230, 110, 60), lw);
}

void basketballCourt(PaperCanvas& c) {
    Field f(15, 28, 560, 820);
    c.fill(courtBlue);
    woodFloor(c, f.area().adjusted(-12, -12, 12, 12));
    const double lw = 2;
    c.stroke(rectPath(f.area()), lines, lw);
    c.hline(f.area().left(), f.area().right(), f.at(0, 14).y(), lines, lw);
    // Filling the centre circle with court blue before stroking it covers the wood and the halfway
    // line inside the circle.
    c.fillEllipse(f.at(7.5, 14), f.len(1.8), f.len(1.8), courtBlue);
    c.strokeEllipse(f.at(7.5, 14), f.len(1.8), f.len(1.8), lines, lw);
    basketballEnd(c, f, true, lw, lines);
    basketballEnd(c, f, false, lw, lines);
}

void halfCourt(PaperCanvas& c) {
    Field f(15, 14, 680, 880);
    c.fill(courtBlue);
    woodFloor(c, f.area().adjusted(-16, -16, 16, 16));
    const double lw = 2.5;
    c.stroke(rectPath(f.area()), lines, lw);
    // The area's bottom edge at y = 14 is the halfway line, and the arc from 0 to 180 is the half
    // of the centre circle on this side.
    c.stroke(arc(f, 7.5, 14, 1.8, 0, 180), lines, lw);
    basketballEnd(c, f, true, lw, lines);
}

void tennisCourt(PaperCanvas& c) {
    Field f(10.97, 23.77, 480, 800);
    c.fill(QColor(82, 138, 108));
    // The area fill covers the doubles court; the singles sidelines follow at 1.37 m in from each
    // side, at x = 1.37 and 9.6.
    c.fillRect(f.area(), QColor(64, 112, 160));
    const double lw = 2;
    c.stroke(rectPath(f.area()), lines, lw);
    c.vline(f.at(1.37, 0).x(), f.area().top(), f.area().bottom(), lines, lw);
    c.vline(f.at(9.6, 0).x(), f.area().top(), f.area().bottom(), lines, lw);
    double net = 23.77 / 2;
    // The service lines lie 6.4 m either side of the net and span only the singles width; the
    // centre service line joins them.
    c.hline(f.at(1.37, 0).x(), f.at(9.6, 0).x(), f.at(0, net - 6.4).y(), lines, lw);
    c.hline(f.at(1.37, 0).x(), f.at(9.6, 0).x(), f.at(0, net + 6.4).y(), lines, lw);
    c.vline(f.at(5.485, 0).x(), f.at(0, net - 6.4).y(), f.at(0, net + 6.4).y(), lines, lw);
    // Short 8-point centre marks at the middle of each baseline.
    c.vline(f.at(5.485, 0).x(), f.area().top(), f.area().top() + 8, lines, lw);
    c.vline(f.at(5.485, 0).x(), f.area().bottom() - 8, f.area().bottom(), lines, lw);
    // The net, a little past the sidelines, with its posts.
    double ny = f.at(0, net).y();
    // The net runs 16 points past each sideline and ends in a post disc on each side.
    c.hline(f.area().left() - 16, f.area().right() + 16, ny, QColor(236, 236, 236), 3);
    c.fillEllipse(QPointF(f.area().left() - 16, ny), 4, 4, QColor(40, 44, 48));
    c.fillEllipse(QPointF(f.area().right() + 16, ny), 4, 4, QColor(40, 44, 48));
}

void hockeyRink(PaperCanvas& c) {
    // The scale is min(400/26, 860/61) ≈ 14.1 points per metre.
    Field f(26, 61, 400, 860);
    const QColor ice(240, 246, 250), red(204, 64, 64), blue(56, 96, 168);
    c.fill(QColor(214, 222, 230));
    QRectF rink = f.area();
    // The rink's corners are rounded with a radius of 8.5 m, converted to points.
    c.fillRoundedRect(rink, f.len(8.5), ice);
    const double lw = 2;
    c.hline(rink.left(), rink.right(), f.at(0, 30.5).y(), red, 4);
    // The blue lines lie 7.62 m either side of the red centre line.
    c.hline(rink.left(), rink.right(), f.at(0, 30.5 - 7.62).y(), blue, 5);
    c.hline(rink.left(), rink.right(), f.at(0, 30.5 + 7.62).y(), blue, 5);
    for (double gy : {3.35, 61 - 3.35}) {
        // Goal lines stop where the rounded boards begin.
        double inset = 8.5 - std::sqrt(8.5 * 8.5 - (8.5 - 3.35) * (8.5 - 3.35));
        c.hline(f.at(inset, 0).x(), f.at(26 - inset, 0).x(), f.at(0, gy).y(), red, lw);
        // dir is +1 at the top end and −1 at the bottom, pointing into the rink.
        double dir = gy < 30 ? 1 : -1;
        c.fillPath(
            [&] {
                QPainterPath crease;
                crease.addEllipse(f.at(13, gy), f.len(1.83), f.len(1.83));
                QPainterPath half;
                half.addRect(QRectF(f.at(13 - 2, gy), f.at(13 + 2, gy + 2 * dir)).normalized());
                // The crease is the 1.83 m circle cut by a 4 by 2 m box on the rink side of the
                // goal line, which leaves a half disc.
                return crease.intersected(half);
            }(),
            QColor(170, 200, 232));
        // The crease outline is the half circle on the rink side: from 180 through 270 at the top,
        // from 0 through 90 at the bottom.
        c.stroke(arc(f, 13, gy, 1.83, gy < 30 ? 180 : 0, 180), red, lw);
        // The goal frame is 1.83 m wide and 1 m deep, behind the line; normalized() keeps the
        // rectangle valid whichever way dir points.
        c.stroke(rectPath(QRectF(f.at(13 - 0.915, gy), f.at(13 + 0.915, gy - 1.0 * dir)).normalized()), red,
                 lw);
        // The face-off circles lie 6.71 m either side of the middle and 6.1 m out from the goal
        // line, each 4.57 m in radius with a 0.3 m spot.
        for (double fx : {13 - 6.71, 13 + 6.71}) {
            double fy = gy + 6.1 * dir;
            c.strokeEllipse(f.at(fx, fy), f.len(4.57), f.len(4.57), red, lw);
            c.fillEllipse(f.at(fx, fy), f.len(0.3), f.len(0.3), red);
        }
    }
    c.strokeEllipse(f.at(13, 30.5), f.len(4.57), f.len(4.57), blue, lw);
    c.fillEllipse(f.at(13, 30.5), f.len(0.3), f.len(0.3), blue);
    // The boards are outlined last, so their edge lies over everything inside the rink.
    c.strokeRoundedRect(rink, f.len(8.5), QColor(150, 160, 172), 3);
}

void volleyballCourt(PaperCanvas& c) {
    Field f(9, 18, 480, 780);
    c.fill(QColor(64, 112, 160));
    c.fillRect(f.area(), QColor(224, 140, 84));
    const double lw = 2.5;
    c.stroke(rectPath(f.area()), lines, lw);
    // The net at 9 m is 4 points thick and runs 20 points past each sideline; the attack lines
    // follow 3 m either side of it.
    c.hline(f.area().left() - 20, f.area().right() + 20, f.at(0, 9).y(), lines, 4);
    c.hline(f.area().left(), f.area().right(), f.at(0, 6).y(), lines, lw);
    c.hline(f.area().left(), f.area().right(), f.at(0, 12).y(), lines, lw);
    // Attack lines continue outside the court as dashes on both sides.
    for (double y : {6.0, 12.0}) {
        // Each dashed extension covers 60 points, starting 4 points out on the left and 8 points
        // out on the right.
        c.dashedHline(f.area().left() - 64, f.area().left() - 4, f.at(0, y).y(), lines, 8, 8, lw);
        c.dashedHline(f.area().right() + 8, f.area().right() + 68, f.at(0, y).y(), lines, 8, 8, lw);
    }
}

void baseballDiamond(PaperCanvas& c) {
    c.fill(QColor(72, 122, 66));
    // The diamond is laid out in page points rather than Field metres: home plate sits 840 points
    // down, centred across the page.
    QPointF home(W / 2, 840);
    double base = 200; // 90 ft between bases
    // Outfield grass bounded by the fence, the infield dirt, the grass square.
    QPainterPath fair;
    fair.moveTo(home);
    fair.lineTo(home + QPointF(-560, -560));
    // The fair ground is the quarter circle of radius 680 centred on home, swept clockwise from
    // 135 degrees to 45 and closed back to home.
    fair.arcTo(QRectF(home.x() - 680, home.y() - 680, 1360, 1360), 135, -90);
    fair.closeSubpath();
    c.fillPath(fair, grass);
    QPainterPath dirt;
    dirt.moveTo(home);
    dirt.lineTo(home + QPointF(-base * 1.02, -base * 1.02));
    // The infield dirt is bounded by an arc of radius 1.42 × 200 = 284, centred 0.42 × 200 = 84
    // points above home.
    dirt.arcTo(QRectF(home.x() - base * 1.42, home.y() - base * 1.42 - base * 0.42, base * 2.84, base * 2.84),
               135, -90);
    dirt.closeSubpath();
    const QColor clay(196, 140, 92);
    c.fillPath(dirt, clay);
    // The bases lie on the 45-degree lines from home, so first and third are d = 200/√2 ≈ 141.4
    // across and up, and second is 2d ≈ 283 above home.
    double d = base / std::sqrt(2.0);
    QPainterPath square;
    // The grass square is the base diamond pulled in by 18 points at home, 22 at the sides and 26
    // at second.
    square.moveTo(home + QPointF(0, -18));
    square.lineTo(home + QPointF(-d + 22, -d));
    square.lineTo(home + QPointF(0, -2 * d + 26));
    square.lineTo(home + QPointF(d - 22, -d));
    square.closeSubpath();
    c.fillPath(square, grassStripe);
    // The mound's centre is 0.86 d ≈ 122 points above home, and the pitcher's plate is drawn on it
    // later, as a 12 by 3 rectangle.
    c.fillEllipse(home + QPointF(0, -d * 0.86), 18, 18, clay);
    c.fillEllipse(home, 26, 26, clay);
    // Foul lines, bases and the pitcher's plate.
    QPainterPath foul;
    // The foul lines run 540 points out each way, inside the fence arc.
    foul.moveTo(home + QPointF(-540, -540));
    foul.lineTo(home);
    foul.lineTo(home + QPointF(540, -540));
    c.stroke(foul, lines, 2);
    for (QPointF b : {home + QPointF(d, -d), home + QPointF(0, -2 * d), home + QPointF(-d, -d)}) {
        QPainterPath bag;
        bag.addRect(QRectF(b - QPointF(6, 6), QSizeF(12, 12)));
        c.fillPath(bag, lines);
    }
    QPainterPath plate;
    // The home plate is a pentagon with its point towards the bottom of the page.
    plate.moveTo(home + QPointF(-7, -7));
    plate.lineTo(home + QPointF(7, -7));
    plate.lineTo(home + QPointF(7, 0));
    plate.lineTo(home + QPointF(0, 7));
    plate.lineTo(home + QPointF(-7, 0));
    plate.closeSubpath();
    c.fillPath(plate, lines);
    c.fillRect(QRectF(home.x() - 6, home.y() - d * 0.86 - 1.5, 12, 3), lines);
}

void rugbyPitch(PaperCanvas& c) {
    // The field is 120 m long, 100 m between the try lines plus 10 m of in-goal at each end; the
    // scale is min(520/70, 880/120) ≈ 7.33.
    Field f(70, 100 + 2 * 10, 520, 880);
    c.fill(QColor(72, 122, 66));
    stripes(c, f, 10, grass, grassStripe, f.len(2));
    const double lw = 2;
    c.stroke(rectPath(f.area()), lines, lw);
    // Try lines, 22s, halfway solid; 10 m and 5 m lines dashed.
    for (double y : {10.0, 32.0, 60.0, 88.0, 110.0})
        c.hline(f.area().left(), f.area().right(), f.at(0, y).y(), lines, lw);
    for (double y : {50.0, 70.0})
        c.dashedHline(f.area().left(), f.area().right(), f.at(0, y).y(), lines, 10, 8, lw);
    for (double y : {15.0, 105.0})
        c.dashedHline(f.area().left(), f.area().right(), f.at(0, y).y(), lines, 6, 10, lw);
    // Vertical dashes 5 and 15 m in from each touch line, running between the try lines.
    for (double x : {5.0, 15.0, 55.0, 65.0})
        c.dashedVline(f.at(x, 0).x(), f.at(0, 10).y(), f.at(0, 110).y(), lines, 6, 14, lw);
    // H-shaped posts on both try lines.
    for (double y : {10.0, 110.0}) {
        // The posts stand 5.6 m apart on each try line and are joined by a 4-point crossbar.
        double py = f.at(0, y).y();
        c.fillEllipse(f.at(35 - 2.8, y), 4, 4, lines);
        c.fillEllipse(f.at(35 + 2.8, y), 4, 4, lines);
        c.hline(f.at(35 - 2.8, 0).x(), f.at(35 + 2.8, 0).x(), py, lines, 4);
    }
}

void handballCourt(PaperCanvas& c) {
    // The scale is min(440/20, 860/40) = 21.5 points per metre.
    Field f(20, 40, 440, 860);
    c.fill(QColor(64, 112, 160));
    c.fillRect(f.area(), QColor(214, 120, 80));
    const double lw = 2;
    for (bool top : {true, false}) {
        double gy = top ? 0 : 40;
        double dir = top ? 1 : -1;
        // The goal area: quarter circles of 6 m joined by a straight line.
        auto area = [&](double r) {
            QPainterPath p;
            // The path starts r from the left post at 8.5 on the goal line and turns a quarter
            // circle about that post to (8.5, r). It then runs 3 m straight to (11.5, r) and turns
            // about the right post back to the goal line. The bottom end sweeps the same arcs with
            // negative sweeps.
            p.moveTo(f.at(10 - 1.5 - r, gy));
            if (top) {
                p.arcTo(f.rect(8.5 - r, gy - r, 2 * r, 2 * r), 180, 90);
                p.lineTo(f.at(11.5, gy + r));
                p.arcTo(f.rect(11.5 - r, gy - r, 2 * r, 2 * r), 270, 90);
            } else {
                p.arcTo(f.rect(8.5 - r, gy - r, 2 * r, 2 * r), 180, -90);
                p.lineTo(f.at(11.5, gy - r));
                p.arcTo(f.rect(11.5 - r, gy - r, 2 * r, 2 * r), 90, -90);
            }
            return p;
        };
        QPainterPath zone = area(6);
        // Closing the 6 m path along the goal line gives the filled goal area, while the stroke
        // uses an unclosed copy and so adds no line of its own along the goal line.
        zone.closeSubpath();
        c.fillPath(zone, QColor(64, 112, 160));
        c.stroke(area(6), lines, lw);
        QPainterPath free = area(9);
        c.painter().save();
        c.painter().setPen(QPen(lines, lw, Qt::DashLine));
        // The 9 m line reaches 8.5 − 9 = −0.5, half a metre past the sideline, so it is
        // intersected with the court before the dashed pen draws it.
        c.painter().drawPath(free.intersected(rectPath(f.area())));
        c.painter().restore();
        // A 1 m mark 7 m out from the goal line.
        c.hline(f.at(9.5, 0).x(), f.at(10.5, 0).x(), f.at(0, gy + 7 * dir).y(), lines, lw);
        // The goal is 3 m wide and 1 m deep behind the line; normalized() fixes the reversed
        // corners at the top end.
        c.stroke(rectPath(QRectF(f.at(8.5, gy), f.at(11.5, gy - 1 * dir)).normalized()), lines, lw);
    }
    // The outline and the centre line are drawn last, over the filled goal areas.
    c.stroke(rectPath(f.area()), lines, lw);
    c.hline(f.area().left(), f.area().right(), f.at(0, 20).y(), lines, lw);
}

void americanFootball(PaperCanvas& c) {
    // 53.3 by 120 yards, end zones included.
    Field f(53.3, 120, 440, 880);
    // The field is 53.3 by 120 units with a scale of min(440/53.3, 880/120) ≈ 7.33.
    c.fill(QColor(72, 122, 66));
    stripes(c, f, 5, grass, grassStripe, f.len(2));
    // The first and last 10 units are filled as end zones in two different colours.
    c.fillRect(f.rect(0, 0, 53.3, 10), QColor(60, 100, 150));
    c.fillRect(f.rect(0, 110, 53.3, 10), QColor(170, 70, 60));
    const double lw = 2;
    c.stroke(rectPath(f.area()), lines, lw);
    // Lines every 5 units between the goal lines, at the full line width on multiples of 10 and at
    // 1.2 points otherwise.
    for (int yard = 10; yard <= 110; yard += 5)
        c.hline(f.area().left(), f.area().right(), f.at(0, yard).y(), lines, yard % 10 == 0 ? lw : 1.2);
    // Hash marks every yard, inbounds and at the sidelines.
    for (int yard = 11; yard < 110; ++yard) {
        if (yard % 5 == 0)
            continue;
        double y = f.at(0, yard).y();
        // Four marks, each one unit long: near each sideline (starting at 0.5 and 51.8) and an
        // inbounds pair (starting at 23.58 and 28.72) around the middle.
        for (double x : {0.5, 23.58, 29.72 - 1, 52.8 - 1})
            c.hline(f.at(x, 0).x(), f.at(x + 1, 0).x(), y, lines, 1);
    }
}

void runningTrack(PaperCanvas& c) {
    // A 400 m track: two 84.39 m straights, bends of 36.5 m inner radius, 8 lanes.
    const double lanes = 8, lane = 1.22, r = 36.5, straight = 84.39;
    // outer = 36.5 + 8 × 1.22 = 46.26 m, and with 2 m around the track the field is 96.52 by
    // 180.91 m, scaled at min(640/96.52, 880/180.91) ≈ 4.86.
    double outer = r + lanes * lane;
    Field f(2 * outer + 4, straight + 2 * outer + 4, 640, 880);
    const QColor field(96, 150, 84), tartan(196, 92, 72);
    c.fill(QColor(72, 122, 66));
    // top and bottom are the y of the two bend centres, 84.39 m apart.
    double cx = f.width() / 2, top = 2 + outer, bottom = 2 + outer + straight;
    auto stadium = [&](double radius) {
        QPainterPath p;
        p.moveTo(f.at(cx - radius, top));
        // Starting on the left at the top bend's centre, the path turns clockwise over the top
        // bend, runs down the right straight, turns under the bottom bend and closes back up the
        // left straight.
        p.arcTo(f.rect(cx - radius, top - radius, 2 * radius, 2 * radius), 180, -180);
        p.lineTo(f.at(cx + radius, bottom));
        p.arcTo(f.rect(cx - radius, bottom - radius, 2 * radius, 2 * radius), 0, -180);
        p.closeSubpath();
        return p;
    };
    // Filling the outer stadium and then the inner one with the field colour leaves only the ring
    // of lanes in tartan.
    c.fillPath(stadium(outer), tartan);
    c.fillPath(stadium(r), field);
    for (int i = 0; i <= lanes; ++i)
        c.stroke(stadium(r + i * lane), lines, i == 0 || i == lanes ? 2 : 1.2);
    // The finish line across all lanes at the end of the home straight.
    c.hline(f.at(cx + r, 0).x(), f.at(cx + outer, 0).x(), f.at(0, bottom).y(), lines, 3);
    // A field-event semicircle and a throwing circle on the infield.
    c.strokeEllipse(f.at(cx, top + 8), f.len(1.25), f.len(1.25), lines, 1.5);
    // A 3.2 by 22 m rectangle ending 8 m before the bottom bend's centre.
    c.stroke(rectPath(f.rect(cx - 1.6, bottom - 30, 3.2, 22)), lines, 1.5);
}

} // namespace

// Each design pairs a name with its drawing function, and the list is built anew on every call.
std::vector<PaperDesign> sportsPapers() {
    return {
        {"01_Football", footballPitch}, {"02_Basketball", basketballCourt}, {"03_Tennis", tennisCourt},
        {"04_Ice Hockey", hockeyRink},  {"05_Volleyball", volleyballCourt}, {"06_Baseball", baseballDiamond},
    };
}

std::vector<PaperDesign> sportsCoachPapers() {
    return {
        {"01_Half Pitch", halfPitch},   {"02_Half Court", halfCourt},      {"03_Rugby", rugbyPitch},
        {"04_Handball", handballCourt}, {"05_Gridiron", americanFootball}, {"06_Running Track", runningTrack},
    };
}

} // namespace scribora::generator
