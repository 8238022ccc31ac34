/*
 * Puts a zip entry name in normal form: it splits on '/', drops empty and "." parts, and rejoins
 * the rest, keeping a trailing '/'. A ".." part, a leading '/', or nothing left over gives none.
 */
#include "platform/archive/ZipEntryName.h"

#include <vector>

namespace platform {

std::optional<std::string> safeZipEntryName(const std::string& name) {
    if (name.empty() || name.front() == '/') {
        return std::nullopt;
    }
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The loop runs once past the last slash, so "a/" ends with an empty part that is dropped.
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        if (slash == std::string::npos) {
            slash = name.size();
        }
        std::string part = name.substr(start, slash - start);
        if (part == "..") {
            return std::nullopt;
        }
        if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        start = slash + 1;
    }
    if (parts.empty()) {
        return std::nullopt;
    }
    std::string result;
    for (const auto& part : parts) {
        if (!result.empty()) {
            result += '/';
        }
        result += part;
    }
    if (name.back() == '/') {
        result += '/';
    }
    return result;
}

} // namespace platform
