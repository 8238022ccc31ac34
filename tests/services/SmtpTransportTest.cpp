/*
 * Tests SmtpTransport against an SmtpTestServer over plain SMTP on loopback. It checks what the
 * server recorded: envelope, login and raw data read back through MimePart::parse. Both the
 * callback-based send and sendSynchronously are used, and headerLines is checked without a
 * connection. Separate tests cover how SmtpSettings is read from configuration and turned into a
 * URL.
 */
#include "platform/services/SmtpTransport.h"

#include "platform/foundation/DateEnvironment.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "tests/support/SmtpTestServer.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <regex>
#include <set>

using namespace platform;
using testing_support::MimePart;
using testing_support::SmtpTestServer;
using testing_support::TestEnvironment;

namespace {

// Plain SMTP without TLS, which the settings test shows is accepted only for this machine. Tests
// that call headerLines pass port 25 without connecting.
SmtpSettings loopback(int port) {
    SmtpSettings settings;
    settings.host = "127.0.0.1";
    settings.port = port;
    settings.user = "writer";
    settings.password = "s3cret-pass";
    settings.from = "notes@example.org";
    settings.security = SmtpSecurity::None;
    settings.timeout = 5;
    return settings;
}

MailMessage sampleMessage() {
    MailMessage message;
    message.to = {"friend@example.org"};
    message.cc = {"copy@example.org"};
    message.subject = "Ideas";
    message.body = "Here it is.";
    // Fills the attachment with i*7+3 truncated to a byte, for example i=37 gives 262, stored as
    // 6. This gives 70000 non-text bytes that span many encoded lines.
    std::vector<std::uint8_t> bytes(70000);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = std::uint8_t(i * 7 + 3);
    }
    message.attachment = MailAttachment{"Ideas 2026-12-14 - 9-00.pdf", "application/pdf", bytes};
    return message;
}

} // namespace

TEST(SmtpTransportTest, DeliversHeadersBodyAndAttachmentToTheServer) {
    TestEnvironment env;
    SmtpTestServer server;
    LogCapture capture;
    const auto message = sampleMessage();
    std::optional<SmtpResult> result;
    // The callback runs only once the environment runs, hence the optional.
    SmtpTransport::send(loopback(server.port()), message, [&](const SmtpResult& r) { result = r; });
    env.runUntilIdle();

    ASSERT_TRUE(result);
    ASSERT_TRUE(result->sent) << result->error;
    const auto mails = server.mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].mailFrom, "notes@example.org");
    // The envelope lists To recipients before Cc recipients.
    EXPECT_EQ(mails[0].recipients, (std::vector<std::string>{"friend@example.org", "copy@example.org"}));
    EXPECT_EQ(mails[0].authUser, "writer");
    EXPECT_EQ(mails[0].authPassword, "s3cret-pass");

    const auto mail = MimePart::parse(mails[0].data);
    EXPECT_EQ(mail.header("Subject"), "Ideas");
    EXPECT_EQ(mail.header("From"), "notes@example.org");
    EXPECT_EQ(mail.header("To"), "friend@example.org");
    EXPECT_EQ(mail.header("Cc"), "copy@example.org");
    const auto parts = mail.parts();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_NE(parts[0].header("Content-Type").find("text/plain"), std::string::npos);
    EXPECT_EQ(parts[0].decodedBody(), "Here it is.");
    EXPECT_EQ(parts[1].header("Content-Type"), "application/pdf");
    EXPECT_NE(parts[1].header("Content-Disposition").find("filename=\"Ideas 2026-12-14 - 9-00.pdf\""),
              std::string::npos);
    const auto bytes = parts[1].decodedBody();
    // The attachment must come back byte for byte after decoding.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), message.attachment->data);
    // The password reaches the server but never the log.
    EXPECT_FALSE(capture.contains("s3cret-pass"));
}

TEST(SmtpTransportTest, ANonAsciiSubjectIsAnEncodedWordAndLineBreaksNeverReachAHeader) {
    MailMessage message;
    message.to = {"a@example.org"};
    message.subject = "Заметки\r\nBcc: evil@example.org";
    // headerLines builds the headers without any network, so port 25 is never contacted.
    const auto lines = SmtpTransport::headerLines(loopback(25), message);
    for (const auto& line : lines) {
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    }
    // rfind with position 0 is a starts-with test: the Subject line is last and is base64 UTF-8.
    EXPECT_EQ(lines.back().rfind("Subject: =?UTF-8?B?", 0), 0u);
}

TEST(SmtpTransportTest, APlainAsciiSubjectWithALineBreakAddsNoHeader) {
    TestEnvironment env;
    SmtpTestServer server;
    // CRLF, bare LF and bare CR are each checked, both in the built lines and in what the server
    // receives.
    for (const std::string subject :
         {"Ideas\r\nX-Injected: yes", "Ideas\nX-Injected: yes", "Ideas\rX-Injected: yes"}) {
        auto message = sampleMessage();
        message.subject = subject;
        for (const auto& line : SmtpTransport::headerLines(loopback(25), message)) {
            EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
        }
        ASSERT_TRUE(SmtpTransport::sendSynchronously(loopback(server.port()), message).sent);
        const auto mail = MimePart::parse(server.mails().back().data);
        EXPECT_EQ(mail.header("X-Injected"), "");
        EXPECT_NE(mail.header("Subject"), "");
    }
}

TEST(SmtpTransportTest, EveryMailHasADateInTheSendersZoneAndItsOwnMessageId) {
    TestEnvironment env;
    SmtpTestServer server;
    std::set<std::string> ids;
    // 32 lowercase hex digits at the sender's domain.
    const std::regex idForm(R"(<[0-9a-f]{32}@example\.org>)");
    struct Case {
        QTimeZone zone;
        const char* locale;
        const char* date;
    };
    // The test clock starts on Monday 14 December 2026, 09:00 UTC.
    const Case cases[] = {
        {QTimeZone::utc(), "en_US", "Mon, 14 Dec 2026 09:00:00 +0000"},
        {QTimeZone(5 * 3600 + 1800), "de_DE", "Mon, 14 Dec 2026 14:30:00 +0530"},
        {QTimeZone(-10 * 3600), "fr_FR", "Sun, 13 Dec 2026 23:00:00 -1000"},
    };
    for (const auto& c : cases) {
        DateEnvironment::setTimeZone(c.zone);
        DateEnvironment::setLocale(c.locale);
        ASSERT_TRUE(SmtpTransport::sendSynchronously(loopback(server.port()), sampleMessage()).sent);
        const auto mail = MimePart::parse(server.mails().back().data);
        EXPECT_EQ(mail.header("Date"), c.date);
        const auto id = mail.header("Message-ID");
        EXPECT_TRUE(std::regex_match(id, idForm)) << id;
        ids.insert(id);
    }
    // Three sends, three distinct Message-IDs.
    EXPECT_EQ(ids.size(), std::size(cases));
}

TEST(SmtpTransportTest, FailuresAreReportedNotSent) {
    TestEnvironment env;
    SmtpTestServer server;
    server.setRejectData(true);
    auto message = sampleMessage();
    EXPECT_FALSE(SmtpTransport::sendSynchronously(loopback(server.port()), message).sent);

    // A recipient carrying CR LF tries to add a second RCPT command, and the send must be refused.
    message.to = {"friend@example.org>\r\nRCPT TO:<other@example.org"};
    const auto injected = SmtpTransport::sendSynchronously(loopback(server.port()), message);
    EXPECT_FALSE(injected.sent);
    message.to.clear();
    message.cc.clear();
    // With no To or Cc recipients nothing is sent.
    EXPECT_FALSE(SmtpTransport::sendSynchronously(loopback(server.port()), message).sent);
    EXPECT_TRUE(server.mails().empty());
}

TEST(SmtpSettingsTest, MailNeedsAHostAndASenderAndPlainSmtpOnlyToThisMachine) {
    TestEnvironment env;
    struct Case {
        std::map<std::string, std::string> values;
        bool usable;
        int port;
    };
    const Case cases[] = {
        {{}, false, 0},
        {{{"smtpHost", "mail.example.org"}}, false, 0},
        {{{"smtpHost", "mail.example.org"}, {"smtpFrom", "me@example.org"}}, true, 587},
        {{{"smtpHost", "mail.example.org"}, {"smtpFrom", "me@example.org"}, {"smtpSecurity", "tls"}},
         true,
         465},
        {{{"smtpHost", "mail.example.org"}, {"smtpFrom", "me@example.org"}, {"smtpSecurity", "none"}},
         false,
         0},
        {{{"smtpHost", "127.0.0.1"},
          {"smtpFrom", "me@example.org"},
          {"smtpSecurity", "none"},
          {"smtpPort", "2525"}},
         true,
         2525},
        {{{"smtpHost", "127.example.org"}, {"smtpFrom", "me@example.org"}, {"smtpSecurity", "none"}},
         false,
         0},
        {{{"smtpHost", "mail.example.org"}, {"smtpFrom", "me@example.org"}, {"smtpPort", "99999"}}, false, 0},
        {{{"smtpHost", "mail.example.org"}, {"smtpFrom", "not an address"}}, false, 0},
        {{{"smtpHost", "::1"}, {"smtpFrom", "me@example.org"}, {"smtpSecurity", "none"}}, true, 25},
    };
    for (const auto& c : cases) {
        // The last case expects 25 after an earlier case set 2525, so this depends on setValues
        // leaving no earlier key behind.
        Settings::shared().setValues(c.values);
        const auto settings = SmtpSettings::fromConfiguration();
        EXPECT_EQ(settings.has_value(), c.usable) << c.values.size();
        if (settings) {
            EXPECT_EQ(settings->port, c.port);
        }
    }
}

TEST(SmtpSettingsTest, AnIpv6AddressIsBracketedInTheUrl) {
    SmtpSettings settings;
    settings.port = 25;
    // IPv6 hosts are bracketed, and one that already has brackets is not bracketed again.
    const std::pair<const char*, const char*> cases[] = {
        {"::1", "smtp://[::1]:25"},
        {"[::1]", "smtp://[::1]:25"},
        {"2001:db8::25", "smtp://[2001:db8::25]:25"},
        {"127.0.0.1", "smtp://127.0.0.1:25"},
        {"mail.example.org", "smtp://mail.example.org:25"},
    };
    for (const auto& [host, url] : cases) {
        settings.host = host;
        EXPECT_EQ(settings.url(), url);
    }
}
