#include "platform/foundation/StringFormat.h"

#include <cstdarg>
#include <cstdio>

#include <QString>

namespace platform {

std::string stringWithFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (size > 0) {
        out.resize(static_cast<std::size_t>(size));
        std::vsnprintf(out.data(), out.size() + 1, format, args);
    }
    va_end(args);
    return out;
}

std::string lowercaseString(const std::string& text) {
    return QString::fromStdString(text).toLower().toStdString();
}

} // namespace platform
