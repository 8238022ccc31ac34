#pragma once
// A small SMTP server on 127.0.0.1 (a port the system picks) for the mail
// tests: it speaks enough of the protocol for curl (EHLO, STARTTLS, AUTH
// PLAIN, MAIL, RCPT, DATA, QUIT), records each message, and can refuse the
// data. With a certificate it offers STARTTLS, or speaks TLS from the first
// byte (implicit TLS); without one it offers no encryption at all.

#include "tests/support/TestCertificates.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ssl_ctx_st;

namespace testing_support {

// A listening TCP socket on 127.0.0.1 at a port the system picks (stored in `port`).
int listenOnLoopback(int& port);
// Writes all of the bytes; false when the peer went away.
bool sendAll(int socket, const void* data, std::size_t size);

struct ReceivedMail {
    std::string mailFrom;
    std::vector<std::string> recipients;
    std::string authUser; // from AUTH PLAIN
    std::string authPassword;
    std::string data;       // the message, dot-unstuffed, lines ending in CRLF
    bool encrypted = false; // the message came over TLS
};

enum class SmtpTestSecurity {
    Plain,       // no STARTTLS offered
    StartTls,    // STARTTLS offered, plain text until the client upgrades
    ImplicitTls, // TLS from the first byte
};

class SmtpTestServer {
public:
    SmtpTestServer();
    SmtpTestServer(SmtpTestSecurity security, const TestCertificate& certificate);
    ~SmtpTestServer();

    int port() const { return port_; }
    // Answer DATA's end with 554 instead of 250.
    void setRejectData(bool reject) { rejectData_ = reject; }
    std::vector<ReceivedMail> mails() const;

    class Channel; // one client connection, plain or TLS

private:
    void serve();
    void converse(Channel& channel);

    SmtpTestSecurity security_ = SmtpTestSecurity::Plain;
    struct ssl_ctx_st* tlsContext_ = nullptr; // none for a plain server
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> rejectData_{false}; // set by the test while the server runs
    mutable std::mutex mutex_;
    std::vector<ReceivedMail> mails_;
    std::thread thread_;
};

// One MIME part (or the whole message): its headers (names lower-cased) and body.
struct MimePart {
    std::map<std::string, std::string> headers;
    std::string body;

    std::string header(const std::string& name) const;
    // The parts of a multipart body (by its boundary parameter).
    std::vector<MimePart> parts() const;
    // The body decoded as its Content-Transfer-Encoding says (base64 or none).
    std::string decodedBody() const;
    static MimePart parse(const std::string& text);
};

} // namespace testing_support
