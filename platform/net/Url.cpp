#include "platform/net/Url.h"

#include <arpa/inet.h>
#include <strings.h>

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

std::optional<std::string> secureServiceBaseUrl(std::string_view host) {
    std::string url = serviceBaseUrl(host);
    const bool https = url.size() > 8 && ::strncasecmp(url.c_str(), "https://", 8) == 0;
    if (!https && !isLoopbackHost(hostOfUrl(url))) {
        return std::nullopt;
    }
    return url;
}

bool isLoopbackHost(std::string_view host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    const std::string text(host);
    in_addr v4{};
    in6_addr v6{};
    if (::inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    if (::inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        return IN6_IS_ADDR_LOOPBACK(&v6);
    }
    return ::strcasecmp(text.c_str(), "localhost") == 0;
}

std::string hostOfUrl(std::string_view url) {
    const auto schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos) {
        return {};
    }
    std::string_view authority = url.substr(schemeEnd + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (authority.find_first_of("\\ \t\r\n") != std::string_view::npos) {
        return {}; // parsers disagree on where such a host ends
    }
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        return close == std::string_view::npos ? std::string() : std::string(authority.substr(1, close - 1));
    }
    return std::string(authority.substr(0, authority.find(':')));
}

} // namespace platform
