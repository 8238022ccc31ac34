/*
 * Rectangles here accept negative sizes: minX, minY, width and height turn any rectangle into its
 * positive form, and every method builds on those rather than on origin and size. A flagged null
 * rectangle marks "no area": intersection returns it, union ignores it, and most operations pass
 * it through unchanged. Transforms are 3×3 matrices in row-vector form, so concat(o) means this
 * matrix first, then o. The string forms are made by number() and read back by numbers(), which
 * picks the values out of the text and ignores the punctuation around them.
 */
#include "platform/graphics/Geometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace platform {

double Rect::minX() const {
    // A negative width places the origin on the right edge: origin.x 10 with width -4 gives minX
    // 6, and maxX 10 through width().
    return size.width >= 0 ? origin.x : origin.x + size.width;
}
double Rect::minY() const {
    return size.height >= 0 ? origin.y : origin.y + size.height;
}
double Rect::maxX() const {
    return minX() + width();
}
double Rect::maxY() const {
    return minY() + height();
}
double Rect::midX() const {
    return minX() + width() / 2;
}
double Rect::midY() const {
    return minY() + height() / 2;
}
double Rect::width() const {
    return std::fabs(size.width);
}
double Rect::height() const {
    return std::fabs(size.height);
}

bool Rect::isEmpty() const {
    // Only an exactly zero side counts, so a rectangle with width -4 is not empty.
    return null_ || size.width == 0 || size.height == 0;
}

Rect Rect::null() {
    // The flag is what marks the rectangle; operator== compares it too, so a plain rectangle that
    // also sits at infinity with zero size is not equal to this one.
    Rect r(std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), 0, 0);
    r.null_ = true;
    return r;
}

Rect Rect::standardized() const {
    if (null_) {
        return *this;
    }
    // For example, (10, 0, -4, 5) becomes (6, 0, 4, 5).
    return Rect(minX(), minY(), width(), height());
}

Rect Rect::integral() const {
    if (null_) {
        return *this;
    }
    // The rectangle grows outwards to whole numbers: (0.5, 1.2, 2, 2) spans 0.5–2.5 and 1.2–3.2,
    // so it becomes (0, 1, 3, 3).
    double x0 = std::floor(minX()), y0 = std::floor(minY());
    double x1 = std::ceil(maxX()), y1 = std::ceil(maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::insetBy(double dx, double dy) const {
    if (null_) {
        return *this;
    }
    // Negative insets grow the rectangle. An inset of more than half a side gives up the area
    // entirely: width 10 with dx 6 leaves -2, and a null rectangle is returned.
    Rect r(minX() + dx, minY() + dy, width() - 2 * dx, height() - 2 * dy);
    if (r.size.width < 0 || r.size.height < 0) {
        return null();
    }
    return r;
}

Rect Rect::offsetBy(double dx, double dy) const {
    if (null_) {
        return *this;
    }
    // Only the origin moves, so a negative size keeps its sign.
    Rect r = *this;
    r.origin.x += dx;
    r.origin.y += dy;
    return r;
}

bool Rect::contains(Point p) const {
    // Left and top edges are inside and right and bottom edges are not, so (0, 0, 10, 10) does not
    // contain (10, 5).
    return !null_ && p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::contains(const Rect& r) const {
    if (null_ || r.null_) {
        return false;
    }
    // Edges compare inclusively here, so a rectangle contains itself.
    return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
}

bool Rect::intersects(const Rect& r) const {
    // Rectangles that only share an edge intersect in a zero-width rectangle that is not null, so
    // this answers true for them.
    return !intersection(r).isNull();
}

Rect Rect::intersection(const Rect& r) const {
    if (null_ || r.null_) {
        return null();
    }
    // The overlap runs from the larger minimum to the smaller maximum; if that range is reversed
    // on either axis, the rectangles are apart.
    double x0 = std::max(minX(), r.minX()), y0 = std::max(minY(), r.minY());
    double x1 = std::min(maxX(), r.maxX()), y1 = std::min(maxY(), r.maxY());
    if (x1 < x0 || y1 < y0) {
        return null();
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::unionWith(const Rect& r) const {
    if (null_) {
        // A null rectangle takes no part in a union, so the result is the other rectangle in
        // positive form.
        return r.standardized();
    }
    if (r.null_) {
        return standardized();
    }
    double x0 = std::min(minX(), r.minX()), y0 = std::min(minY(), r.minY());
    double x1 = std::max(maxX(), r.maxX()), y1 = std::max(maxY(), r.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

AffineTransform AffineTransform::rotation(double radians) {
    double cs = std::cos(radians), sn = std::sin(radians);
    // With y pointing down, π/2 maps (1, 0) to (0, 1).
    return {cs, sn, -sn, cs, 0, 0};
}

AffineTransform AffineTransform::concat(const AffineTransform& o) const {
    // Row-vector product this × o: translation(5, 0).concat(scale(2, 2)) has a = 2 and tx = 5·2 =
    // 10, so (1, 0) goes to 12, which is moving it by 5 and then doubling it.
    return {a * o.a + b * o.c, a * o.b + b * o.d,          c * o.a + d * o.c,
            c * o.b + d * o.d, tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
}

AffineTransform AffineTransform::translatedBy(double x, double y) const {
    // The translation is applied before this transform, so the distances are in this transform's
    // input space.
    return translation(x, y).concat(*this);
}
AffineTransform AffineTransform::scaledBy(double sx, double sy) const {
    return scale(sx, sy).concat(*this);
}
AffineTransform AffineTransform::rotatedBy(double radians) const {
    return rotation(radians).concat(*this);
}

std::optional<AffineTransform> AffineTransform::inverted() const {
    // A zero or non-finite determinant has no inverse, which covers zero scales and overflow.
    double det = a * d - b * c;
    if (det == 0 || !std::isfinite(det)) {
        return std::nullopt;
    }
    AffineTransform r{d / det, -b / det, -c / det, a / det, 0, 0};
    // The inverse translation is minus the old translation passed through the inverted linear
    // part, so apply(inverse) undoes tx and ty.
    r.tx = -(tx * r.a + ty * r.c);
    r.ty = -(tx * r.b + ty * r.d);
    return r;
}

Point AffineTransform::apply(Point p) const {
    return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
}

Size AffineTransform::apply(Size s) const {
    // A size is a vector, so the translation does not apply to it.
    return {a * s.width + c * s.height, b * s.width + d * s.height};
}

Rect AffineTransform::apply(const Rect& r) const {
    if (r.isNull()) {
        return r;
    }
    // The result is the box around all four mapped corners, so under rotation it is larger than
    // the rectangle itself.
    Point pts[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                    apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
    double x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
    for (const auto& p : pts) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

namespace {

// Shortest text that reads back to the same number ("768", "0.5").
std::string number(double v) {
    if (v == 0) {
        return "0"; // also folds -0
    }
    char buf[400];
    double mag = std::fabs(v);
    // Fixed notation keeps ordinary coordinates free of exponents. Only very small or very large
    // magnitudes switch to general form, which may use one.
    auto format = (mag >= 1e-4 && mag < 1e16) ? std::chars_format::fixed : std::chars_format::general;
    auto res = std::to_chars(buf, buf + sizeof buf, v, format);
    return std::string(buf, res.ptr);
}

// Every number in the text, in order; the platform's readers ignore braces,
// commas and spaces around them.
std::vector<double> numbers(const std::string& text) {
    std::vector<double> out;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        // A leading '+' is skipped because from_chars does not accept it. A lone '-' or '.' fails
        // to parse and is stepped over like punctuation.
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            double v = 0;
            const char* start = (*p == '+') ? p + 1 : p;
            auto res = std::from_chars(start, end, v);
            if (res.ec == std::errc()) {
                out.push_back(v);
                p = res.ptr;
                continue;
            }
        }
        ++p;
    }
    return out;
}

} // namespace

std::string stringFromPoint(Point p) {
    return "{" + number(p.x) + ", " + number(p.y) + "}";
}
std::string stringFromSize(Size s) {
    return "{" + number(s.width) + ", " + number(s.height) + "}";
}
std::string stringFromRect(const Rect& r) {
    // Rect(0, 0, 768, 1024) gives "{{0, 0}, {768, 1024}}".
    return "{" + stringFromPoint(r.origin) + ", " + stringFromSize(r.size) + "}";
}

Point pointFromString(const std::string& text) {
    auto n = numbers(text);
    // Fewer than two numbers give the zero point; numbers after the first two are ignored.
    return n.size() >= 2 ? Point{n[0], n[1]} : Point{};
}

Size sizeFromString(const std::string& text) {
    auto n = numbers(text);
    return n.size() >= 2 ? Size{n[0], n[1]} : Size{};
}

Rect rectFromString(const std::string& text) {
    auto n = numbers(text);
    // For example, "{{1, 2}, {3, 4}}" yields 1, 2, 3, 4. The result is never a null rectangle, and
    // its size is not standardized.
    return n.size() >= 4 ? Rect(n[0], n[1], n[2], n[3]) : Rect();
}

} // namespace platform
