#pragma once
// Points of a pen stroke for the drawing benchmarks: a wavy line across the
// page, like handwriting, moving down a row every 300 steps.

#include "platform/graphics/Geometry.h"

#include <cmath>

namespace bench_support {

inline platform::Point strokePoint(int step) {
    const double x = 60 + (step % 300) * 2.0;
    const double y = 300 + 100 * std::sin(step * 0.15) + (step / 300 % 4) * 120;
    return {x, y};
}

} // namespace bench_support
