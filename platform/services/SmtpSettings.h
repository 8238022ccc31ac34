#pragma once
// Where mail goes: the SMTP server of settings.json ("smtpHost", "smtpPort",
// "smtpUser", "smtpPassword", "smtpFrom", "smtpSecurity"). Mail can be sent
// when a host and a sender are set. The password is never logged.

#include <optional>
#include <string>

namespace platform {

enum class SmtpSecurity {
    StartTls, // plain connection upgraded with STARTTLS, which must succeed (default)
    Tls,      // TLS from the first byte (SMTPS)
    None,     // no encryption: only for a server on this machine
};

struct SmtpSettings {
    std::string host;
    int port = 587;
    std::string user;
    std::string password;
    std::string from;
    SmtpSecurity security = SmtpSecurity::StartTls;
    // A CA bundle trusted instead of the system's; empty: the system's.
    std::string caFile;
    // Seconds without progress (and to connect) before a send fails.
    double timeout = 60;
    // Seconds a whole send may take.
    double totalTimeout = 300;

    // The settings of the application's configuration, or none when mail
    // cannot be sent (no host or no sender, or an unusable value).
    static std::optional<SmtpSettings> fromConfiguration();
    // A host that names this machine (the only place plain SMTP may go).
    static bool isLoopbackHost(const std::string& host);
    // "smtp://host:port" or "smtps://host:port"; an IPv6 address in brackets.
    std::string url() const;
};

} // namespace platform
