#pragma once
// Colours in keyed archives: the platform's archived UIColor form, for Color.

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/graphics/Color.h"

#include <optional>
#include <string_view>

namespace platform {

inline ArchivedColor archivedColor(const Color& color) {
    return {color.red, color.green, color.blue, color.alpha};
}

inline Color colorFromArchived(const ArchivedColor& color) {
    return Color::fromRGBA(color.red, color.green, color.blue, color.alpha);
}

inline void encodeColor(KeyedArchiver& coder, const Color& color, std::string_view key) {
    coder.encodeColor(archivedColor(color), key);
}

// None when the key is missing or $null.
inline std::optional<Color> decodeColor(KeyedUnarchiver& coder, std::string_view key) {
    auto color = coder.decodeColor(key);
    if (!color)
        return std::nullopt;
    return colorFromArchived(*color);
}

} // namespace platform
