#pragma once
// Formats dates as text, either by an ICU-style pattern ("yyyy-MM-dd", "H-mm",
// "MMM d, yyyy h:mm a", literal text in single quotes) or by the platform's
// styles: the short time style ("3:07 PM" in en_US) and the medium date style
// ("Dec 14, 2026" in en_US). Time zone and locale default to the
// DateEnvironment's at the moment of formatting.

#include "platform/foundation/Date.h"

#include <QLocale>
#include <QTimeZone>
#include <optional>
#include <string>

namespace platform {

class DateFormatter {
public:
    enum class Style { None, Short, Medium, Long, Full };

    DateFormatter() = default;

    // A pattern replaces the styles; setting a style clears the pattern.
    void setDateFormat(std::string pattern);
    void setDateStyle(Style style);
    void setTimeStyle(Style style);
    void setTimeZone(const QTimeZone& zone);
    void setLocale(const QLocale& locale);

    std::string stringFromDate(Date date) const;

    // One-off helpers.
    static std::string stringFromDate(Date date, const std::string& pattern);
    static std::string localizedStringFromDate(Date date, Style dateStyle, Style timeStyle);

    // The ICU pattern the locale uses for a style (for a date, a time, or both
    // joined as the locale joins them).
    static std::string patternForStyles(Style dateStyle, Style timeStyle, const QLocale& locale);

private:
    std::string pattern_;
    Style dateStyle_ = Style::None;
    Style timeStyle_ = Style::None;
    std::optional<QTimeZone> timeZone_;
    std::optional<QLocale> locale_;
};

} // namespace platform
