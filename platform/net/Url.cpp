/*
 * URL helpers: percent-encoding of path parts, building file and service URLs, and checks on
 * hosts. parseUrl parses through libcurl's URL API. hostOfUrl and secureServiceBaseUrl build on
 * it, and both refuse any URL holding a backslash.
 */
#include "platform/net/Url.h"

#include <algorithm>
#include <arpa/inet.h>
#include <curl/curl.h>
#include <memory>
#include <strings.h>

namespace platform {

namespace {

// The unreserved characters of RFC 3986; every other byte is percent-encoded.
bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Encodes each "/"-separated component and keeps the slashes.
std::string encodePath(std::string_view path) {
    // For example, "a b/c" becomes "a%20b/c", and "/x" becomes "" + "/" + "x", so a leading slash
    // is kept; an empty path gives "".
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

// Encodes "/" too, so a component can never add a level to a path.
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
            // The high and low nibbles become uppercase hex digits; for example, a space (0x20)
            // becomes "%20".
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
    // Anything containing "://" counts as already having a scheme and is returned unchanged.
    const bool hasScheme = host.find("://") != std::string_view::npos;
    return hasScheme ? std::string(host) : "https://" + std::string(host);
}

std::optional<std::string> secureServiceBaseUrl(std::string_view host) {
    std::string url = serviceBaseUrl(host);
    const auto parts = url.find('\\') == std::string::npos ? parseUrl(url) : std::nullopt;
    if (!parts || (parts->scheme != "https" && !isLoopbackHost(hostOfUrl(url)))) {
        return std::nullopt;
    }
    return url;
}

bool isLoopbackHost(std::string_view host) {
    // IPv6 hosts in URLs are bracketed, so the brackets are stripped before inet_pton sees the
    // address.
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
    // Any letter case of "localhost" matches, but "sub.localhost" does not.
    return ::strcasecmp(text.c_str(), "localhost") == 0;
}

std::optional<UrlParts> parseUrl(std::string_view url) {
    // A NUL byte would cut the c_str() copy short, so libcurl would parse a different URL from the
    // one given.
    if (url.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, std::string(url).c_str(),
                                CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return std::nullopt;
    }
    auto part = [&](CURLUPart which, unsigned int flags) -> std::optional<std::string> {
        char* text = nullptr;
        if (curl_url_get(handle.get(), which, &text, flags) != CURLUE_OK || !text) {
            return std::nullopt;
        }
        std::string value(text);
        curl_free(text);
        return value;
    };
    auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    };
    auto scheme = part(CURLUPART_SCHEME, 0);
    auto host = part(CURLUPART_HOST, 0);
    if (!scheme || !host || host->empty()) {
        return std::nullopt;
    }
    UrlParts parts;
    parts.scheme = lower(*scheme);
    parts.host = lower(*host);
    parts.port = part(CURLUPART_PORT, CURLU_NO_DEFAULT_PORT).value_or("");
    parts.path = part(CURLUPART_PATH, 0).value_or("/");
    // An empty path is normalized to "/", so callers always get a path.
    if (parts.path.empty()) {
        parts.path = "/";
    }
    return parts;
}

std::string hostOfUrl(std::string_view url) {
    // Browsers read a backslash as a path's slash, libcurl as part of the
    // user name: the two would reach different hosts.
    if (url.find('\\') != std::string_view::npos) {
        return {};
    }
    auto parts = parseUrl(url);
    if (!parts) {
        return {};
    }
    std::string host = std::move(parts->host);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    return host;
}

} // namespace platform
