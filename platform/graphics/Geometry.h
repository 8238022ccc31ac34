#pragma once
// Points, sizes, rectangles and affine transforms with the tablet platform's
// semantics (origin top-left, y down), and their string forms
// "{x, y}", "{w, h}" and "{{x, y}, {w, h}}".

#include <optional>
#include <string>

namespace platform {

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point o, Size s) : origin(o), size(s) {}
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}

    double minX() const;
    double minY() const;
    double maxX() const;
    double maxY() const;
    double midX() const;
    double midY() const;
    double width() const;  // absolute
    double height() const; // absolute
    Point center() const { return {midX(), midY()}; }

    bool isEmpty() const; // zero or negative area, or null
    bool isNull() const { return null_; }
    Rect standardized() const;
    Rect integral() const;
    Rect insetBy(double dx, double dy) const;
    Rect offsetBy(double dx, double dy) const;
    bool contains(Point p) const;
    bool contains(const Rect& r) const;
    bool intersects(const Rect& r) const;
    Rect intersection(const Rect& r) const; // null rect when disjoint
    Rect unionWith(const Rect& r) const;

    static Rect null();

    friend bool operator==(const Rect& a, const Rect& b) {
        return a.null_ == b.null_ && a.origin == b.origin && a.size == b.size;
    }

private:
    bool null_ = false;
};

// a b 0 / c d 0 / tx ty 1, applied as x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
    static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform rotation(double radians);

    bool isIdentity() const { return *this == AffineTransform{}; }
    // this followed by other (CGAffineTransformConcat(this, other))
    AffineTransform concat(const AffineTransform& other) const;
    AffineTransform translatedBy(double tx, double ty) const; // CGAffineTransformTranslate
    AffineTransform scaledBy(double sx, double sy) const;     // CGAffineTransformScale
    AffineTransform rotatedBy(double radians) const;          // CGAffineTransformRotate
    std::optional<AffineTransform> inverted() const;
    Point apply(Point p) const;
    Size apply(Size s) const;
    Rect apply(const Rect& r) const; // bounding box of the transformed rectangle

    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

std::string stringFromPoint(Point p);
std::string stringFromSize(Size s);
std::string stringFromRect(const Rect& r);
// Unparseable text gives zeros, as the platform's readers do.
Point pointFromString(const std::string& text);
Size sizeFromString(const std::string& text);
Rect rectFromString(const std::string& text);

} // namespace platform
