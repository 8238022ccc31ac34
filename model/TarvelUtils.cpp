/*
 * Static helpers built on two fixed colour tables and a fixed eraser-size table. Lookups by index
 * return none or kNotFound when the index is out of range, and reverse lookups scan for an exact
 * match. The remaining helpers set GL blend factors per tool, shrink a size to fit its bounds,
 * format dates for the library and for shared file names, and choose button titles and sizes by
 * pack state.
 */
#include "model/TarvelUtils.h"

#include "platform/foundation/DateEnvironment.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/NotFound.h"
#include "platform/foundation/StringFormat.h"
#include "platform/gl/BlendFunction.h"

#include <array>

namespace scribora {

using platform::Color;

namespace {

constexpr Color rgb255(int r, int g, int b) {
    // Converts 0-255 integers to 0-1 doubles and is always opaque; for example, 255, 108, 0 gives
    // 1.0, about 0.424, 0.0 and 1.0.
    return {r / 255.0, g / 255.0, b / 255.0, 1.0};
}

// Built once and kept for the life of the process.
const std::array<Color, 6>& markerPalette() {
    static const std::array<Color, 6> palette = {
        rgb255(0, 144, 255),  rgb255(128, 170, 45), rgb255(255, 108, 0),
        rgb255(245, 20, 219), rgb255(255, 0, 0),    rgb255(255, 234, 0),
    };
    return palette;
}

const std::array<Color, 10>& penPalette() {
    static const std::array<Color, 10> palette = {
        rgb255(0, 0, 0),       rgb255(0, 15, 85),   rgb255(0, 226, 247), rgb255(89, 89, 89),
        rgb255(57, 187, 0),    rgb255(255, 84, 0),  rgb255(250, 0, 250), rgb255(255, 0, 0),
        rgb255(255, 255, 255), rgb255(255, 180, 0),
    };
    return palette;
}

// The negative check comes before the cast, so a negative index never wraps into a large size_t.
template <std::size_t N> std::optional<Color> colorAt(const std::array<Color, N>& palette, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= N) {
        return std::nullopt;
    }
    return palette[static_cast<std::size_t>(index)];
}

template <std::size_t N> int indexOf(const std::array<Color, N>& palette, const Color& color) {
    for (std::size_t i = 0; i < N; ++i) {
        // Only a colour equal in every component matches, and the first match wins.
        if (palette[i] == color) {
            return static_cast<int>(i);
        }
    }
    return platform::kNotFound;
}

constexpr int kEraserSizes[] = {16, 32, 64};

} // namespace

void TarvelUtils::setBlendModeForToolType(int toolType) {
    using platform::BlendFactor;
    switch (toolType) {
    case 1: // pencil
    case 2: // pen
        // Pencil and pen draw premultiplied source over the destination.
        platform::BlendFunction{BlendFactor::one, BlendFactor::oneMinusSourceAlpha}.apply();
        break;
    case 3: // marker
        // Marker adds the source, scaled by its own colour, onto the destination, so strokes
        // brighten what lies under them.
        platform::BlendFunction{BlendFactor::sourceColor, BlendFactor::one}.apply();
        break;
    case 4: // eraser
        // Eraser drops the source colour and scales the destination by one minus the source alpha,
        // so an opaque stroke clears to transparent.
        platform::BlendFunction{BlendFactor::zero, BlendFactor::oneMinusSourceAlpha}.apply();
        break;
    default:
        break;
    }
}

std::optional<Color> TarvelUtils::getColorByIndex(int index) {
    return colorAt(markerPalette(), index);
}
int TarvelUtils::getIndexByColor(const Color& color) {
    return indexOf(markerPalette(), color);
}
std::optional<Color> TarvelUtils::getPenColorByIndex(int index) {
    return colorAt(penPalette(), index);
}
int TarvelUtils::getPenIndexByColor(const Color& color) {
    return indexOf(penPalette(), color);
}
int TarvelUtils::markerColorCount() {
    return static_cast<int>(markerPalette().size());
}
int TarvelUtils::penColorCount() {
    return static_cast<int>(penPalette().size());
}

int TarvelUtils::getClearSizeByIndex(int index) {
    // The bound of 2 matches the three entries of kEraserSizes.
    if (index < 0 || index > 2) {
        return platform::kNotFound;
    }
    return kEraserSizes[index];
}

int TarvelUtils::getClearIndexBySize(int size) {
    for (int i = 0; i < 3; ++i) {
        if (kEraserSizes[i] == size) {
            return i;
        }
    }
    return platform::kNotFound;
}

platform::Size TarvelUtils::getSize(platform::Size size, platform::Size bounds) {
    double w = size.width, h = size.height;
    // Width is fitted first, then height on the already scaled result; for example, 400x300 into
    // 200x200 gives 200x150, and 100x400 into 200x200 gives 50x200.
    if (w > bounds.width) {
        h = h * bounds.width / w;
        w = bounds.width;
    }
    if (h > bounds.height) {
        w = w * bounds.height / h;
        h = bounds.height;
    }
    return {w, h};
}

std::string TarvelUtils::getActualDateStringFromDate(platform::Date date) {
    using platform::DateFormatter;
    const auto today = platform::DateEnvironment::components(platform::DateEnvironment::now());
    const auto day = platform::DateEnvironment::components(date);
    const std::string time =
        DateFormatter::localizedStringFromDate(date, DateFormatter::Style::None, DateFormatter::Style::Short);
    // The "Today" and "Yesterday" labels are fixed English words, while the time follows the
    // locale's short style.
    if (day.year == today.year && day.month == today.month) {
        if (day.day == today.day) {
            return platform::stringWithFormat("%s, %s", "Today", time.c_str());
        }
        // Within the same month only, so the last day of the previous month is
        // never called yesterday.
        if (day.day == today.day - 1) {
            return platform::stringWithFormat("%s, %s", "Yesterday", time.c_str());
        }
    }
    return DateFormatter::localizedStringFromDate(date, DateFormatter::Style::Medium,
                                                  DateFormatter::Style::Short);
}

std::string TarvelUtils::getFormatedDateStringForSharingFromDate(platform::Date date) {
    // The pattern is "yyyy-MM-dd - H-mm": hyphens separate the hour and minutes, and the hour is
    // unpadded, from 0 to 23.
    const std::string pattern = platform::stringWithFormat("%s - %s", "yyyy-MM-dd", "H-mm");
    return platform::DateFormatter::stringFromDate(date, pattern);
}

std::string TarvelUtils::getTitleForButtonWithInAppState(int state) {
    switch (state) {
    // Any state other than 2 or 3, including 1, shows GET.
    case 2:
        return "DOWNLOADING";
    case 3:
        return "INSTALLED";
    default:
        return "GET";
    }
}

platform::Size TarvelUtils::getSizeForButtonWithInAppState(int state) {
    switch (state) {
    case 2:
        // These sizes pair with the titles above: 110 for DOWNLOADING, 98 for INSTALLED and 74
        // otherwise, all 30 high.
        return {110, 30};
    case 3:
        return {98, 30};
    default:
        return {74, 30};
    }
}

} // namespace scribora
