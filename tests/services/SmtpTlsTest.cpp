#include "platform/foundation/Folders.h"
#include "platform/services/SmtpTransport.h"
#include "tests/support/SmtpTestServer.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace platform;
using testing_support::MimePart;
using testing_support::SmtpTestSecurity;
using testing_support::SmtpTestServer;
using testing_support::TestCertificateAuthority;
using testing_support::TestEnvironment;

namespace {

MailMessage note() {
    MailMessage message;
    message.to = {"friend@example.org"};
    message.subject = "Ideas";
    message.body = "Here it is.";
    return message;
}

} // namespace

// Mail leaves only encrypted, and only to a server whose certificate names
// it and chains to a trusted authority: the password goes with it.
TEST(SmtpTlsTest, MailIsSentOnlyOverTlsToAServerItCanVerify) {
    TestEnvironment env;
    const TestCertificateAuthority ca;
    // Settings take a file path for the authority, so its certificate is written out once for all
    // cases.
    const auto caFile = Folders::homeFolder() + "/test-ca.pem";
    ASSERT_TRUE(ca.writeCertificate(caFile));
    const auto forThisMachine = ca.issue({"127.0.0.1", "localhost"});
    const auto forAnotherHost = ca.issue({"mail.example.org"});

    struct Case {
        const char* what;
        SmtpTestSecurity server;
        SmtpSecurity client;
        const testing_support::TestCertificate* certificate;
        bool trustTestCa;
        bool sent;
    };
    // An implicit-TLS server pairs with SmtpSecurity::Tls. The last case checks that a client
    // asking for STARTTLS refuses rather than falls back to plain text when the server does not
    // offer it.
    const Case cases[] = {
        {"STARTTLS, trusted", SmtpTestSecurity::StartTls, SmtpSecurity::StartTls, &forThisMachine, true,
         true},
        {"implicit TLS, trusted", SmtpTestSecurity::ImplicitTls, SmtpSecurity::Tls, &forThisMachine, true,
         true},
        {"STARTTLS, unknown CA", SmtpTestSecurity::StartTls, SmtpSecurity::StartTls, &forThisMachine, false,
         false},
        {"implicit TLS, unknown CA", SmtpTestSecurity::ImplicitTls, SmtpSecurity::Tls, &forThisMachine, false,
         false},
        {"STARTTLS, other host's certificate", SmtpTestSecurity::StartTls, SmtpSecurity::StartTls,
         &forAnotherHost, true, false},
        {"implicit TLS, other host's certificate", SmtpTestSecurity::ImplicitTls, SmtpSecurity::Tls,
         &forAnotherHost, true, false},
        {"no STARTTLS offered", SmtpTestSecurity::Plain, SmtpSecurity::StartTls, &forThisMachine, true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SmtpTestServer server(c.server, *c.certificate);
        SmtpSettings settings;
        settings.host = "127.0.0.1";
        settings.port = server.port();
        settings.user = "writer";
        settings.password = "s3cret-pass";
        settings.from = "notes@example.org";
        settings.security = c.client;
        // An empty path leaves the test authority untrusted, which the "unknown CA" cases rely on.
        settings.caFile = c.trustTestCa ? caFile : "";
        // Bounds how long a refused handshake can hold up the loop.
        settings.timeout = 5;

        const auto result = SmtpTransport::sendSynchronously(settings, note());
        EXPECT_EQ(result.sent, c.sent) << result.error;
        const auto mails = server.mails();
        // A refused connection must not deliver anything, so the server holds no mail.
        if (!c.sent) {
            EXPECT_TRUE(mails.empty());
            continue;
        }
        ASSERT_EQ(mails.size(), 1u);
        EXPECT_TRUE(mails[0].encrypted);
        // The password is checked only in cases where the mail also arrived encrypted.
        EXPECT_EQ(mails[0].authPassword, "s3cret-pass");
        EXPECT_EQ(MimePart::parse(mails[0].data).header("Subject"), "Ideas");
    }
}
