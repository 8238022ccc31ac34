#pragma once
// Points of a pen stroke for the drawing benchmarks: a wavy line across the
// page, like handwriting, moving down a row every 300 steps; and such a
// stroke drawn through a window as a hand draws it, a frame after each move.

#include "platform/graphics/Geometry.h"
#include "platform/ui/Window.h"

#include <chrono>
#include <cmath>

namespace bench_support {

inline platform::Point strokePoint(int step) {
    const double x = 60 + (step % 300) * 2.0;
    const double y = 300 + 100 * std::sin(step * 0.15) + (step / 300 % 4) * 120;
    return {x, y};
}

// The stroke of `moves` moves from step `start` with finger `finger`; its
// wall time in seconds, frames included.
inline double strokeWithFrames(platform::Window& window, int finger, int start, int moves,
                               platform::GraphicsContext& screen) {
    const auto began = std::chrono::steady_clock::now();
    window.beginTouch(finger, strokePoint(start));
    for (int i = 1; i <= moves; ++i) {
        window.moveTouch(finger, strokePoint(start + i));
        window.renderFrame(screen);
    }
    window.endTouch(finger, strokePoint(start + moves));
    window.renderFrame(screen);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

} // namespace bench_support
