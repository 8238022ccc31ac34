#pragma once
// Insets from each edge of a rectangle, in points (the platform's edge insets:
// cap insets of a stretchable image, a scroll view's content inset).

namespace platform {

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    bool isZero() const { return top == 0 && left == 0 && bottom == 0 && right == 0; }
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

} // namespace platform
