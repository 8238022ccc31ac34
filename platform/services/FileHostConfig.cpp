/*
 * Builds a FileHostConfig from the shared settings, keeping each struct default when a setting is
 * absent or unusable. Address settings pass through address(), which keeps only what
 * secureServiceBaseUrl accepts and otherwise yields an empty string. Number settings pass through
 * number(), which accepts only a positive value that fills the whole text. isComplete later checks
 * the key, the three addresses and the access root.
 */
#include "platform/services/FileHostConfig.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/net/Url.h"

#include <cstdlib>

namespace platform {

namespace {

// Returns the setting only when strtod consumes the whole text and the value is positive: "30"
// gives 30, while "30s" (end stops at 's'), "" (end stays at the start), "0" and "-5" all give the
// fallback.
double number(const Settings& settings, const char* key, double fallback) {
    const auto text = settings.stringForKey(key);
    if (!text) {
        return fallback;
    }
    char* end = nullptr;
    const double value = std::strtod(text->c_str(), &end);
    return end != text->c_str() && *end == '\0' && value > 0 ? value : fallback;
}

// Tokens and the app secret travel to these addresses, so another machine is
// reached only over HTTPS; such a setting counts as missing.
std::string address(const Settings& settings, const char* key) {
    const auto text = settings.stringForKey(key);
    if (!text) {
        return {};
    }
    // An address that secureServiceBaseUrl refuses is logged and returned as "", which isComplete
    // counts as missing.
    auto url = secureServiceBaseUrl(*text);
    if (!url) {
        log(std::string("FileHostConfig: ") + key + " must use HTTPS; it is ignored");
    }
    return url.value_or(std::string());
}

} // namespace

FileHostConfig FileHostConfig::fromSettings() {
    const auto& settings = Settings::shared();
    FileHostConfig config;
    // Key and secret become empty when unset; only the key is required by isComplete.
    config.appKey = settings.stringForKey("fileHostAppKey", "");
    config.appSecret = settings.stringForKey("fileHostAppSecret", "");
    // Keeps the struct's default access root when unset; any other text is kept as is and left for
    // isComplete to judge.
    config.accessRoot = settings.stringForKey("fileHostAccessRoot", config.accessRoot);
    config.authorizeUrl = address(settings, "fileHostAuthorizeUrl");
    config.apiHost = address(settings, "fileHostApiHost");
    config.contentHost = address(settings, "fileHostContentHost");
    // The port is read as a double and used only when it is a whole number in 1..65535: "8080"
    // gives 8080, while "8080.5" fails the integer check and "70000" fails the range, so the
    // default stays.
    const double port = number(settings, "fileHostRedirectPort", config.redirectPort);
    if (port >= 1 && port <= 65535 && port == static_cast<int>(port)) {
        config.redirectPort = static_cast<int>(port);
    }
    // Each time-out keeps its default unless the setting is a positive number.
    config.uploadTimeout = number(settings, "fileHostUploadTimeout", config.uploadTimeout);
    config.requestTimeout = number(settings, "fileHostTimeout", config.requestTimeout);
    return config;
}

// A misspelled access root makes the configuration incomplete, just like a missing address.
bool FileHostConfig::isComplete() const {
    return !appKey.empty() && !authorizeUrl.empty() && !apiHost.empty() && !contentHost.empty() &&
           (accessRoot == "dropbox" || accessRoot == "sandbox");
}

} // namespace platform
