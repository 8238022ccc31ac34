#include "platform/net/Url.h"

namespace platform {

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Encodes each "/"-separated component and keeps the slashes.
std::string encodePath(std::string_view path) {
    std::string out;
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = path.find('/', start);
        out += percentEncodePathComponent(
            path.substr(start, slash == std::string_view::npos ? slash : slash - start));
        if (slash == std::string_view::npos) {
            return out;
        }
        out += '/';
        start = slash + 1;
    }
}

} // namespace

std::string percentEncodePathComponent(std::string_view component) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(component.size());
    for (char ch : component) {
        auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            out += ch;
        } else {
            out += '%';
            out += kDigits[c >> 4];
            out += kDigits[c & 0x0f];
        }
    }
    return out;
}

std::string fileUrlFromPath(std::string_view absolutePath) {
    return "file://" + encodePath(absolutePath);
}

std::string urlByAppendingPath(std::string_view base, std::string_view relativePath) {
    std::string out(base);
    while (!relativePath.empty() && relativePath.front() == '/') {
        relativePath.remove_prefix(1);
    }
    if (out.empty() || out.back() != '/') {
        out += '/';
    }
    return out + encodePath(relativePath);
}

std::string serviceBaseUrl(std::string_view host) {
    const bool hasScheme = host.find("://") != std::string_view::npos;
    return hasScheme ? std::string(host) : "https://" + std::string(host);
}

} // namespace platform
