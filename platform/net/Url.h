#pragma once
// Building URLs from paths and names that may hold blanks or other characters
// a URL cannot carry as they are ("08_Ruled Paper"): each is percent-encoded.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Every byte outside the unreserved set (letters, digits, "-._~") as %XX.
std::string percentEncodePathComponent(std::string_view component);

// "file://" and the absolute path, each component percent-encoded.
std::string fileUrlFromPath(std::string_view absolutePath);

// `base` (with or without a trailing "/") joined with the components of
// `relativePath`, each percent-encoded: ("http://host/packs", "08 Ruled.zip")
// gives "http://host/packs/08%20Ruled.zip".
std::string urlByAppendingPath(std::string_view base, std::string_view relativePath);

// A service host as a setting gives it: a URL as it is, a bare host name
// ("packs.example.com") as HTTPS.
std::string serviceBaseUrl(std::string_view host);

// serviceBaseUrl, or none when it would reach another machine without TLS:
// any scheme but https is only allowed to this machine. For the services
// that carry keys in their requests.
std::optional<std::string> secureServiceBaseUrl(std::string_view host);

// Whether a host names this machine: "localhost", a dotted 127.x.y.z or
// ::1 (with or without brackets). Not a name that merely starts with "127.".
bool isLoopbackHost(std::string_view host);

// A URL as libcurl reads it, so a check on its parts sees what the
// transport will reach: scheme lower-case, host as curl normalises it
// (numeric IPv4 forms dotted, IPv6 in brackets), the port only when the URL
// names one other than the scheme's default, and the path ("/" at least).
struct UrlParts {
    std::string scheme;
    std::string host;
    std::string port;
    std::string path;
};
// None when libcurl cannot read the text as an absolute URL.
std::optional<UrlParts> parseUrl(std::string_view url);

// The host of a URL without brackets, port or user ("http://[::1]:80/x"
// gives "::1"), as libcurl reads it; empty when it cannot read the URL.
std::string hostOfUrl(std::string_view url);

} // namespace platform
