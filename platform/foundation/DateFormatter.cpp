/*
 * Formats dates with ICU-style patterns on top of Qt. A formatter holds either an explicit pattern
 * or date and time styles. For styles, the pattern is built from the locale's Qt formats,
 * translated into ICU letters by icuFromQtFormat and adjusted per style. stringFromDate converts
 * the date to a QDateTime in the chosen zone; formatPattern then copies quoted text and
 * punctuation and hands each run of one letter to formatField. A locale or zone not set on the
 * formatter comes from DateEnvironment.
 */
#include "platform/foundation/DateFormatter.h"

#include "platform/foundation/DateEnvironment.h"

#include <QDateTime>
#include <cmath>
#include <cstdlib>

namespace platform {

namespace {

// Pads with leading zeros up to width but never cuts: padded(5, 2) is "05" and padded(123, 2) is
// "123".
QString padded(long long value, int width) {
    return QString::number(value).rightJustified(width, u'0');
}

// "+hhmm" style offsets: separator between hours and minutes optional.
QString offsetText(int offsetSeconds, bool withColon) {
    // Seconds are dropped and whole minutes kept: -19800 s is 330 minutes, giving "-0530" or
    // "-05:30".
    const QChar sign = offsetSeconds < 0 ? u'-' : u'+';
    const int total = std::abs(offsetSeconds) / 60;
    return sign + padded(total / 60, 2) + (withColon ? QStringLiteral(":") : QString()) +
           padded(total % 60, 2);
}

// One field of an ICU pattern, `count` letters of `letter`.
QString formatField(QChar letter, int count, const QDateTime& when, const QLocale& locale) {
    const QDate date = when.date();
    const QTime time = when.time();
    switch (letter.unicode()) {
    case 'G':
        return date.year() > 0 ? QStringLiteral("AD") : QStringLiteral("BC");
    case 'y':
    case 'Y':
    case 'u':
        if (count == 2) {
            // Keeps the last two digits of the year's absolute value; any other count pads the
            // full year, so a single y prints it unpadded.
            return padded(std::abs(date.year()) % 100, 2);
        }
        return padded(date.year(), count);
    case 'M':
    case 'L': {
        const bool standalone = letter == u'L';
        // M and MM give the number; MMM gives the short name, MMMM the long name, and five or more
        // letters the narrow name; L uses the standalone forms.
        if (count <= 2) {
            return padded(date.month(), count);
        }
        const auto format = count == 3   ? QLocale::ShortFormat
                            : count == 4 ? QLocale::LongFormat
                                         : QLocale::NarrowFormat;
        return standalone ? locale.standaloneMonthName(date.month(), format)
                          : locale.monthName(date.month(), format);
    }
    case 'd':
        return padded(date.day(), count);
    case 'D':
        return padded(date.dayOfYear(), count);
    case 'E':
    case 'e':
    case 'c': {
        // e, ee, c and cc give numbers, with Qt's Monday 1 … Sunday 7 mapped so that Sunday is 1;
        // E of any count and longer e and c runs give names.
        if (letter != u'E' && count <= 2) {
            // Local day-of-week number, Sunday first as in en_US.
            return padded(date.dayOfWeek() % 7 + 1, count);
        }
        const auto format = count <= 3   ? QLocale::ShortFormat
                            : count == 4 ? QLocale::LongFormat
                                         : QLocale::NarrowFormat;
        return letter == u'c' ? locale.standaloneDayName(date.dayOfWeek(), format)
                              : locale.dayName(date.dayOfWeek(), format);
    }
    case 'a':
        return time.hour() < 12 ? locale.amText() : locale.pmText();
    case 'h':
        // Noon and midnight show as 12; at 13:00, h and K give 1, while H and k give 13.
        return padded(time.hour() % 12 == 0 ? 12 : time.hour() % 12, count);
    case 'H':
        return padded(time.hour(), count);
    case 'k':
        return padded(time.hour() == 0 ? 24 : time.hour(), count);
    case 'K':
        return padded(time.hour() % 12, count);
    case 'm':
        return padded(time.minute(), count);
    case 's':
        return padded(time.second(), count);
    case 'S': {
        // Only milliseconds are known: 456 ms gives "45" for SS and "45600" for SSSSS.
        QString fraction = padded(time.msec(), 3);
        return count <= 3 ? fraction.left(count) : fraction + QString(count - 3, u'0');
    }
    case 'z': {
        const auto type = count >= 4 ? QTimeZone::LongName : QTimeZone::ShortName;
        return when.timeZone().displayName(when, type, locale);
    }
    case 'Z':
        // ZZZZ gives "GMT", or "GMT+05:30" off UTC; ZZZZZ gives "Z", or "+05:30"; any other count
        // gives "+0530".
        if (count == 4) {
            return when.offsetFromUtc() == 0 ? QStringLiteral("GMT")
                                             : QStringLiteral("GMT") + offsetText(when.offsetFromUtc(), true);
        }
        if (count == 5) {
            return when.offsetFromUtc() == 0 ? QStringLiteral("Z") : offsetText(when.offsetFromUtc(), true);
        }
        return offsetText(when.offsetFromUtc(), false);
    case 'X':
    case 'x': {
        if (letter == u'X' && when.offsetFromUtc() == 0) {
            return QStringLiteral("Z");
        }
        // Counts 3 and 5 use a colon; a single letter drops zero minutes, so +0100 becomes "+01"
        // while +0530 stays whole.
        const bool colon = count == 3 || count == 5;
        QString text = offsetText(when.offsetFromUtc(), colon);
        return count == 1 && text.endsWith(QStringLiteral("00")) ? text.left(3) : text;
    }
    default:
        return QString(count, letter); // not a field this formatter knows: kept as written
    }
}

// Walks the pattern once: two quotes in a row give one quote, a single quote opens literal text up
// to the next single quote (an unclosed quote runs to the end), each run of one ASCII letter is
// one field, and anything else is copied. Example: "h 'o''clock' a" at 15:00 in en_US gives "3
// o'clock PM".
QString formatPattern(const QString& pattern, const QDateTime& when, const QLocale& locale) {
    QString out;
    const int length = static_cast<int>(pattern.size());
    for (int i = 0; i < length;) {
        const QChar c = pattern[i];
        if (c == u'\'') {
            if (i + 1 < length && pattern[i + 1] == u'\'') {
                out += u'\'';
                i += 2;
                continue;
            }
            // Quoted literal; '' inside stands for one quote.
            ++i;
            while (i < length) {
                if (pattern[i] == u'\'') {
                    if (i + 1 < length && pattern[i + 1] == u'\'') {
                        out += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += pattern[i++];
            }
            continue;
        }
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
            int count = 1;
            while (i + count < length && pattern[i + count] == c) {
                ++count;
            }
            out += formatField(c, count, when, locale);
            i += count;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// Turns one of Qt's locale formats into the equivalent ICU pattern.
QString icuFromQtFormat(const QString& qt) {
    // Qt's h becomes ICU h only when the format has an AM/PM marker, and H otherwise.
    const bool twelveHour = qt.contains(u'A') || qt.contains(u'a');
    QString out;
    const int length = static_cast<int>(qt.size());
    for (int i = 0; i < length;) {
        const QChar c = qt[i];
        if (c == u'\'') {
            // Quoted text is copied with its quotes, since the ICU side uses the same quoting; an
            // unclosed quote takes the rest of the format.
            const int end = qt.indexOf(u'\'', i + 1);
            const int stop = end < 0 ? length : end + 1;
            out += qt.mid(i, stop - i);
            i = stop;
            continue;
        }
        int count = 1;
        while (i + count < length && qt[i + count] == c) {
            ++count;
        }
        switch (c.unicode()) {
        case 'd':
            // ddd and dddd name the weekday, so they become EEE and EEEE; d and dd stay day
            // numbers.
            out += count >= 4   ? QStringLiteral("EEEE")
                   : count == 3 ? QStringLiteral("EEE")
                                : QString(count, u'd');
            break;
        case 'y':
            // Any count other than two becomes y, which formatField prints as the full, unpadded
            // year.
            out += count == 2 ? QStringLiteral("yy") : QStringLiteral("y");
            break;
        case 'h':
            out += QString(count, twelveHour ? u'h' : u'H');
            break;
        case 'A':
        case 'a':
            out += u'a';
            if (i + 1 < length && (qt[i + 1] == u'P' || qt[i + 1] == u'p')) {
                ++i; // "AP" or "ap"
            }
            // Only the marker letter, and the P skipped above, is consumed.
            count = 1;
            break;
        case 't':
            // Qt's t becomes z, the zone name.
            out += u'z';
            count = 1;
            break;
        default:
            out += QString(count, c);
            break;
        }
        i += count;
    }
    return out;
}

// Drops the weekday and the separator that follows or precedes it.
QString withoutWeekday(QString icu) {
    // The longer forms come first, so "EEEE, d MMMM y" loses the comma and space with the weekday
    // and becomes "d MMMM y" rather than leaving ", d MMMM y".
    static const QStringList weekdays{QStringLiteral("EEEE, "), QStringLiteral("EEEE "),
                                      QStringLiteral(", EEEE"), QStringLiteral(" EEEE"),
                                      QStringLiteral("EEEE")};
    for (const auto& form : weekdays) {
        if (icu.contains(form)) {
            return icu.remove(form).trimmed();
        }
    }
    return icu;
}

QString datePattern(DateFormatter::Style style, const QLocale& locale) {
    using Style = DateFormatter::Style;
    switch (style) {
    case Style::None:
        return {};
    case Style::Short:
        return icuFromQtFormat(locale.dateFormat(QLocale::ShortFormat));
    case Style::Medium: {
        // Qt has no medium form: the long form without weekday, with short month names.
        QString pattern = withoutWeekday(icuFromQtFormat(locale.dateFormat(QLocale::LongFormat)));
        return pattern.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    }
    case Style::Long:
        return withoutWeekday(icuFromQtFormat(locale.dateFormat(QLocale::LongFormat)));
    case Style::Full:
        return icuFromQtFormat(locale.dateFormat(QLocale::LongFormat));
    }
    return {};
}

QString timePattern(DateFormatter::Style style, const QLocale& locale) {
    using Style = DateFormatter::Style;
    switch (style) {
    case Style::None:
        return {};
    case Style::Short:
        return icuFromQtFormat(locale.timeFormat(QLocale::ShortFormat));
    case Style::Medium: {
        QString pattern = icuFromQtFormat(locale.timeFormat(QLocale::LongFormat));
        // Only a zone preceded by a space is removed: "h:mm:ss a z" becomes "h:mm:ss a".
        return pattern.remove(QStringLiteral(" z")).trimmed();
    }
    case Style::Long:
        return icuFromQtFormat(locale.timeFormat(QLocale::LongFormat));
    case Style::Full:
        // Every z becomes zzzz, so formatField prints the long zone name.
        return icuFromQtFormat(locale.timeFormat(QLocale::LongFormat))
            .replace(QStringLiteral("z"), QStringLiteral("zzzz"));
    }
    return {};
}

} // namespace

// An explicit pattern takes precedence over the styles until a style setter clears it.
void DateFormatter::setDateFormat(std::string pattern) {
    pattern_ = std::move(pattern);
}

void DateFormatter::setDateStyle(Style style) {
    dateStyle_ = style;
    // A style setter clears the explicit pattern, so the styles apply again.
    pattern_.clear();
}

void DateFormatter::setTimeStyle(Style style) {
    timeStyle_ = style;
    pattern_.clear();
}

void DateFormatter::setTimeZone(const QTimeZone& zone) {
    timeZone_ = zone;
}

void DateFormatter::setLocale(const QLocale& locale) {
    locale_ = locale;
}

std::string DateFormatter::stringFromDate(Date date) const {
    const QLocale locale = locale_ ? *locale_ : DateEnvironment::locale();
    const QTimeZone zone = timeZone_ ? *timeZone_ : DateEnvironment::timeZone();
    // Floored to whole milliseconds the same way as DateEnvironment::components.
    const auto msecs = static_cast<qint64>(std::floor(date.timeIntervalSince1970() * 1000.0));
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(msecs, zone);
    // With no explicit pattern and both styles None, the pattern is empty and so is the result.
    const std::string pattern =
        pattern_.empty() ? patternForStyles(dateStyle_, timeStyle_, locale) : pattern_;
    return formatPattern(QString::fromStdString(pattern), when, locale).toStdString();
}

// Builds a temporary formatter on each call, so the locale and zone come from DateEnvironment.
std::string DateFormatter::stringFromDate(Date date, const std::string& pattern) {
    DateFormatter formatter;
    formatter.setDateFormat(pattern);
    return formatter.stringFromDate(date);
}

std::string DateFormatter::localizedStringFromDate(Date date, Style dateStyle, Style timeStyle) {
    DateFormatter formatter;
    formatter.setDateStyle(dateStyle);
    formatter.setTimeStyle(timeStyle);
    return formatter.stringFromDate(date);
}

std::string DateFormatter::patternForStyles(Style dateStyle, Style timeStyle, const QLocale& locale) {
    const QString date = datePattern(dateStyle, locale);
    const QString time = timePattern(timeStyle, locale);
    // When one side is None, the other is used alone.
    if (date.isEmpty() || time.isEmpty()) {
        return (date.isEmpty() ? time : date).toStdString();
    }
    // English joins long dates with "at"; other languages get the plain comma.
    const bool longForm =
        (dateStyle == Style::Long || dateStyle == Style::Full) && locale.language() == QLocale::English;
    // The quotes keep formatPattern from reading the a and t of "at" as fields; for example, "d
    // MMMM y 'at' h:mm a".
    return (date + (longForm ? QStringLiteral(" 'at' ") : QStringLiteral(", ")) + time).toStdString();
}

} // namespace platform
