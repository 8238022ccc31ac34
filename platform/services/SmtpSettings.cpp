#include "platform/services/SmtpSettings.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/net/Url.h"
#include "platform/services/MailMessage.h"

#include <arpa/inet.h>
#include <charconv>

namespace platform {

namespace {

std::optional<int> parsePort(const std::string& text) {
    int port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // The whole text must be a number from 1 to 65535: "587" passes, while "587 ", "0" and "-1"
    // fail.
    if (error != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535) {
        return std::nullopt;
    }
    return port;
}

} // namespace

std::optional<SmtpSettings> SmtpSettings::fromConfiguration() {
    const auto& settings = Settings::shared();
    SmtpSettings smtp;
    smtp.host = settings.stringForKey("smtpHost", "");
    smtp.from = settings.stringForKey("smtpFrom", "");
    if (smtp.host.empty() || smtp.from.empty()) {
        return std::nullopt;
    }
    // These characters would change the URL that url() builds, so a host containing any of them is
    // refused.
    if (smtp.host.find_first_of(" /\\@\r\n\t") != std::string::npos || !isPlausibleAddress(smtp.from)) {
        log("Mail: the SMTP host or sender in settings.json is not usable");
        return std::nullopt;
    }
    const auto security = settings.stringForKey("smtpSecurity", "starttls");
    if (security == "tls" || security == "ssl") {
        smtp.security = SmtpSecurity::Tls;
        smtp.port = 465;
    } else if (security == "none") {
        if (!isLoopbackHost(smtp.host)) {
            log("Mail: smtpSecurity \"none\" is only allowed for a server on this machine");
            return std::nullopt;
        }
        smtp.security = SmtpSecurity::None;
        smtp.port = 25;
    } else if (security != "starttls") {
        log("Mail: unknown smtpSecurity in settings.json");
        return std::nullopt;
    }
    // The port is read after the security mode so that a configured port wins over the mode's
    // default; for example, "tls" with smtpPort 2465 gives 2465.
    if (auto portText = settings.stringForKey("smtpPort"); portText && !portText->empty()) {
        const auto port = parsePort(*portText);
        if (!port) {
            log("Mail: smtpPort in settings.json is not a port number");
            return std::nullopt;
        }
        smtp.port = *port;
    }
    smtp.user = settings.stringForKey("smtpUser", "");
    smtp.password = settings.stringForKey("smtpPassword", "");
    return smtp;
}

bool SmtpSettings::isLoopbackHost(const std::string& host) {
    // The call is qualified so that it reaches the free function rather than recursing into this
    // member.
    return platform::isLoopbackHost(host);
}

std::string SmtpSettings::url() const {
    in6_addr address{};
    const bool ipv6 = ::inet_pton(AF_INET6, host.c_str(), &address) == 1;
    return std::string(security == SmtpSecurity::Tls ? "smtps://" : "smtp://") +
           (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

} // namespace platform
