/*
 * Each converter maps an absent value to an empty archive value or to none; otherwise dates cross
 * as seconds since 1970 and fonts as a name and point size.
 */
#pragma once
// Conversions between the records' value types and the keyed archive's forms
// of dates and fonts.

#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/Date.h"
#include "platform/graphics/Font.h"

#include <optional>

namespace scribora {

inline platform::ArchiveValue archivedDate(const std::optional<platform::Date>& date) {
    if (!date) {
        return {};
    }
    return platform::ArchiveDate::fromTimeIntervalSince1970(date->timeIntervalSince1970());
}

inline std::optional<platform::Date> dateFromArchive(const std::optional<platform::ArchiveDate>& date) {
    if (!date) {
        return std::nullopt;
    }
    return platform::Date::dateWithTimeIntervalSince1970(date->timeIntervalSince1970());
}

inline platform::ArchiveValue archivedFont(const std::optional<platform::Font>& font) {
    if (!font) {
        return {};
    }
    // Only the name and point size come back in fontFromArchive; the family name is written but
    // never read.
    return platform::FontDescription{font->name(), font->familyName(), font->pointSize(), false};
}

inline std::optional<platform::Font> fontFromArchive(const std::optional<platform::FontDescription>& font) {
    if (!font) {
        return std::nullopt;
    }
    return platform::Font(font->name, font->pointSize);
}

} // namespace scribora
