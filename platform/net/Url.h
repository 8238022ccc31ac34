#pragma once
// Building URLs from paths and names that may hold blanks or other characters
// a URL cannot carry as they are ("08_Ruled Paper"): each is percent-encoded.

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

} // namespace platform
