/*
 * An RGBA colour of four doubles, opaque black by default, with named makers for common colours
 * and component-wise equality.
 */
#pragma once
// An RGBA colour with components from 0 to 1 (not premultiplied).

namespace platform {

struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static Color fromRGBA(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
    // A grey of the given level: 0.5 gives {0.5, 0.5, 0.5, a}.
    static Color fromWhite(double white, double a = 1) { return {white, white, white, a}; }
    static Color clear() { return {0, 0, 0, 0}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color white() { return {1, 1, 1, 1}; }

    Color withAlpha(double a) const { return {red, green, blue, a}; }
    friend bool operator==(const Color&, const Color&) = default;
};

} // namespace platform
