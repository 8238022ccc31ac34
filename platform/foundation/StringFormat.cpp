/*
 * Small string helpers: printf-style formatting into std::string, plus Unicode-aware lowercasing
 * and first-character tests done through QString.
 */
#include "platform/foundation/StringFormat.h"

#include <cstdarg>
#include <cstdio>

#include <QString>

namespace platform {

std::string stringWithFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first pass only measures the output. A va_list can be walked only once, so that pass
    // gets a copy and the original is kept for the write.
    va_copy(copy, args);
    int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    // A zero length or a format error (a negative result) returns an empty string.
    if (size > 0) {
        out.resize(static_cast<std::size_t>(size));
        // size()+1 leaves room for the terminating null that vsnprintf writes after the text.
        std::vsnprintf(out.data(), out.size() + 1, format, args);
    }
    va_end(args);
    return out;
}

std::string lowercaseString(const std::string& text) {
    return QString::fromStdString(text).toLower().toStdString();
}

bool beginsWithLetterDigitOrWhitespace(const std::string& text) {
    const QString string = QString::fromUtf8(text.data(), qsizetype(text.size()));
    if (string.isEmpty()) {
        return false;
    }
    // A surrogate pair is combined into one code point, so a letter outside the basic plane is
    // judged as itself.
    const char32_t first = string.at(0).isHighSurrogate() && string.size() > 1
                               ? QChar::surrogateToUcs4(string.at(0), string.at(1))
                               : char32_t(string.at(0).unicode());
    return QChar::isLetter(first) || QChar::category(first) == QChar::Number_DecimalDigit ||
           QChar::isSpace(first);
}

} // namespace platform
