/*
 * Serves one SMTP conversation at a time on a background thread. serve accepts each loopback
 * client and wraps it in a Channel that may switch to TLS. converse reads commands through a
 * LineReader, answers each one, and stores finished messages in mails_ under mutex_. The TLS
 * context is built once in the constructor and shared by every connection, and the destructor
 * closes the listener to end the accept loop. MimePart parses recorded messages back into headers,
 * multipart parts and decoded bodies.
 */
#include "tests/support/SmtpTestServer.h"

#include <QByteArray>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <csignal>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

// One client connection, plain or (from the handshake on) over TLS.
class SmtpTestServer::Channel {
public:
    explicit Channel(int socket) : socket_(socket) {}
    // Shuts TLS down only after a successful handshake; serve closes the socket itself once the
    // Channel is gone.
    ~Channel() {
        if (ssl_) {
            SSL_shutdown(ssl_);
            SSL_free(ssl_);
        }
    }
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    bool encrypted() const { return ssl_ != nullptr; }

    // False when the client refused the handshake (it did not trust us).
    bool startTls(SSL_CTX* context) {
        // If the handshake fails, the error queue is cleared so it cannot surface in a later
        // OpenSSL call. ssl_ returns to null, so the connection reads as unencrypted and the
        // destructor skips it.
        ssl_ = SSL_new(context);
        SSL_set_fd(ssl_, socket_);
        if (SSL_accept(ssl_) != 1) {
            ERR_clear_error();
            SSL_free(ssl_);
            ssl_ = nullptr;
            return false;
        }
        return true;
    }

    // Bytes read, 0 when the peer closed, negative on an error.
    long read(char* buffer, std::size_t size) {
        if (ssl_) {
            const int n = SSL_read(ssl_, buffer, int(size));
            // A clean TLS close reads as 0, like a plain recv at end of stream; any other failure
            // becomes -1.
            return n > 0 ? n : (SSL_get_error(ssl_, n) == SSL_ERROR_ZERO_RETURN ? 0 : -1);
        }
        return ::recv(socket_, buffer, size, 0);
    }

    bool write(const std::string& text) {
        if (ssl_) {
            // On a blocking socket without partial-write mode, one SSL_write sends all of the text
            // or fails; the plain path needs sendAll's loop.
            return SSL_write(ssl_, text.data(), int(text.size())) == int(text.size());
        }
        return sendAll(socket_, text.data(), text.size());
    }

private:
    int socket_;
    SSL* ssl_ = nullptr;
};

namespace {

using Channel = SmtpTestServer::Channel;

void sendLine(Channel& channel, const std::string& line) {
    channel.write(line + "\r\n");
}

// Reads a connection line by line (without CRLF); consumed text is dropped
// in large steps so long messages stay cheap to read.
class LineReader {
public:
    explicit LineReader(Channel& channel) : channel_(channel) {}

    // Nothing read ahead: the next bytes may be a TLS handshake.
    bool isEmpty() const { return consumed_ == buffer_.size(); }

    // False when the peer closed.
    bool next(std::string& line) {
        for (;;) {
            const auto end = buffer_.find("\r\n", consumed_);
            if (end != std::string::npos) {
                line.assign(buffer_, consumed_, end - consumed_);
                consumed_ = end + 2;
                // Consumed text is erased once it passes 1 MiB or uses up the buffer. For example,
                // after three complete lines from a single 300-byte read, consumed_ equals the
                // size and the buffer empties.
                if (consumed_ > (1u << 20) || consumed_ == buffer_.size()) {
                    buffer_.erase(0, consumed_);
                    consumed_ = 0;
                }
                return true;
            }
            // Reads up to 64 KiB at a time until a whole line has arrived; a close or error in the
            // middle of a line returns false.
            char chunk[65536];
            const auto n = channel_.read(chunk, sizeof chunk);
            if (n <= 0) {
                return false;
            }
            buffer_.append(chunk, std::size_t(n));
        }
    }

private:
    Channel& channel_;
    std::string buffer_;
    std::size_t consumed_ = 0;
};

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Returns the text between the first `open` and the next `close`, or the whole text when either is
// missing. "RCPT TO:<x>" gives "x", while "RCPT TO:x" gives the whole line.
std::string between(const std::string& text, char open, char close) {
    const auto a = text.find(open);
    const auto b = text.find(close, a == std::string::npos ? 0 : a + 1);
    return a == std::string::npos || b == std::string::npos ? text : text.substr(a + 1, b - a - 1);
}

} // namespace

// Port 0 lets the system choose, and getsockname reads the chosen port back into `port`; up to 8
// pending connections queue.
int listenOnLoopback(int& port) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 8);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return listener;
}

bool sendAll(int socket, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    std::size_t sent = 0;
    while (sent < size) {
        // MSG_NOSIGNAL makes a write to a closed peer return an error instead of raising SIGPIPE.
        // Partial sends loop until every byte is out.
        const auto n = ::send(socket, bytes + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += std::size_t(n);
    }
    return true;
}

SmtpTestServer::SmtpTestServer() {
    listener_ = listenOnLoopback(port_);
    thread_ = std::thread([this] { serve(); });
}

SmtpTestServer::SmtpTestServer(SmtpTestSecurity security, const TestCertificate& certificate)
    : security_(security) {
    if (security != SmtpTestSecurity::Plain) {
        // TLS writes to a client that hung up (one that refused our
        // certificate) must fail, not end the test process.
        ::signal(SIGPIPE, SIG_IGN);
        tlsContext_ = SSL_CTX_new(TLS_server_method());
        // The certificate and key are read from PEM text in memory. The context takes its own
        // references, so the local copies and BIOs are freed whether or not loading worked.
        BIO* certificateBio =
            BIO_new_mem_buf(certificate.certificatePem.data(), int(certificate.certificatePem.size()));
        X509* x509 = PEM_read_bio_X509(certificateBio, nullptr, nullptr, nullptr);
        BIO* keyBio =
            BIO_new_mem_buf(certificate.privateKeyPem.data(), int(certificate.privateKeyPem.size()));
        EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
        const bool loaded = x509 && key && SSL_CTX_use_certificate(tlsContext_, x509) == 1 &&
                            SSL_CTX_use_PrivateKey(tlsContext_, key) == 1;
        X509_free(x509);
        EVP_PKEY_free(key);
        BIO_free(certificateBio);
        BIO_free(keyBio);
        // The context is freed before throwing, because no destructor runs for an object whose
        // constructor throws.
        if (!loaded) {
            SSL_CTX_free(tlsContext_);
            throw std::runtime_error("SmtpTestServer: the certificate cannot be used");
        }
    }
    // The listener opens only once the context is ready, so no client is accepted without it.
    listener_ = listenOnLoopback(port_);
    thread_ = std::thread([this] { serve(); });
}

// Shutting the listener down makes the blocked accept fail, which ends serve. The thread is joined
// before the context it uses is freed.
SmtpTestServer::~SmtpTestServer() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
    SSL_CTX_free(tlsContext_);
}

std::vector<ReceivedMail> SmtpTestServer::mails() const {
    // Returns a copy, so the caller can inspect it while the server thread keeps appending.
    std::lock_guard lock(mutex_);
    return mails_;
}

void SmtpTestServer::serve() {
    for (;;) {
        // Clients are served one after another; a second client waits in the backlog until the
        // first finishes.
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) {
            return;
        }
        // Replies go out at once, not held for the client's acknowledgement.
        const int on = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        {
            // The Channel lives in its own scope so its TLS shutdown runs while the socket is
            // still open. With implicit TLS, a failed handshake skips the conversation.
            Channel channel(client);
            if (security_ != SmtpTestSecurity::ImplicitTls || channel.startTls(tlsContext_)) {
                converse(channel);
            }
        }
        ::close(client);
    }
}

void SmtpTestServer::converse(Channel& client) {
    LineReader reader(client);
    std::string line;
    ReceivedMail mail;
    sendLine(client, "220 localhost ESMTP test");
    while (reader.next(line)) {
        // The command is the first word upper-cased, so "ehlo" matches as well.
        const std::string command = upper(line.substr(0, line.find(' ')));
        if (command == "EHLO" || command == "HELO") {
            const bool offersStartTls = security_ == SmtpTestSecurity::StartTls && !client.encrypted();
            // This is a multi-line reply: every line but the last starts with "250-", and sendLine
            // adds the final CRLF. STARTTLS is listed only before encryption starts.
            sendLine(client, std::string("250-localhost\r\n") + (offersStartTls ? "250-STARTTLS\r\n" : "") +
                                 "250-AUTH PLAIN\r\n250 8BITMIME");
        } else if (command == "STARTTLS" && security_ == SmtpTestSecurity::StartTls && !client.encrypted()) {
            if (!reader.isEmpty()) {
                // Commands sent ahead of the handshake could be injected text.
                sendLine(client, "503 5.5.1 Nothing may follow STARTTLS");
                return;
            }
            sendLine(client, "220 2.0.0 Ready to start TLS");
            if (!client.startTls(tlsContext_)) {
                return;
            }
            // The conversation starts again from EHLO, over TLS.
            mail = ReceivedMail();
        } else if (command == "STARTTLS") {
            sendLine(client, "502 5.5.1 STARTTLS not offered");
        } else if (command == "AUTH") {
            // The initial response is whatever follows the 11 characters of "AUTH PLAIN ". Without
            // one, the server asks with 334 and reads the response as the next line.
            std::string response = line.size() > 11 ? line.substr(11) : std::string();
            if (response.empty()) {
                sendLine(client, "334 ");
                if (!reader.next(response)) {
                    return;
                }
            }
            const auto decoded = QByteArray::fromBase64(QByteArray::fromStdString(response)).toStdString();
            // PLAIN carries authzid, NUL, user, NUL, password: "\0me\0pw" has NULs at 0 and 3,
            // giving user "me" and password "pw". The server answers 235 even when this split
            // finds nothing.
            const auto first = decoded.find('\0');
            const auto second = decoded.find('\0', first + 1);
            if (first != std::string::npos && second != std::string::npos) {
                mail.authUser = decoded.substr(first + 1, second - first - 1);
                mail.authPassword = decoded.substr(second + 1);
            }
            sendLine(client, "235 2.7.0 Authentication successful");
        } else if (command == "MAIL") {
            mail.mailFrom = between(line, '<', '>');
            sendLine(client, "250 OK");
        } else if (command == "RCPT") {
            mail.recipients.push_back(between(line, '<', '>'));
            sendLine(client, "250 OK");
        } else if (command == "DATA") {
            sendLine(client, "354 End data with <CR><LF>.<CR><LF>");
            std::string data;
            // Lines up to a lone "." form the message. A leading ".." loses one dot, and each line
            // gets its CRLF back.
            while (reader.next(line) && line != ".") {
                data += (line.rfind("..", 0) == 0 ? line.substr(1) : line) + "\r\n";
            }
            // A rejected message is not recorded, and the connection stays open for further
            // commands.
            if (rejectData_) {
                sendLine(client, "554 Transaction failed");
                continue;
            }
            mail.data = data;
            mail.encrypted = client.encrypted();
            {
                std::lock_guard lock(mutex_);
                mails_.push_back(mail);
            }
            sendLine(client, "250 OK queued");
        } else if (command == "QUIT") {
            sendLine(client, "221 Bye");
            return;
        } else {
            sendLine(client, "250 OK");
        }
    }
}

// Names are stored lower-cased, so lookup ignores case; a missing header reads as empty.
std::string MimePart::header(const std::string& name) const {
    const auto found = headers.find(lower(name));
    return found == headers.end() ? std::string() : found->second;
}

MimePart MimePart::parse(const std::string& text) {
    MimePart part;
    std::size_t position = 0;
    std::string last;
    // Headers run up to the first empty line.
    for (;;) {
        const auto end = text.find("\r\n", position);
        if (end == std::string::npos) {
            break;
        }
        const std::string line = text.substr(position, end - position);
        position = end + 2;
        if (line.empty()) {
            break;
        }
        // A folded line (one starting with a space or tab) is appended, whitespace included, to
        // the previous header's value.
        if ((line[0] == ' ' || line[0] == '\t') && !last.empty()) {
            part.headers[last] += line;
            continue;
        }
        // Lines without a colon are skipped, and a repeated header name keeps only its last value.
        const auto colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        last = lower(line.substr(0, colon));
        const auto value = line.find_first_not_of(' ', colon + 1);
        part.headers[last] = value == std::string::npos ? std::string() : line.substr(value);
    }
    // Everything after the empty line is the body; with no empty line, the body is only the text
    // after the last CRLF.
    part.body = position <= text.size() ? text.substr(position) : std::string();
    return part;
}

std::vector<MimePart> MimePart::parts() const {
    const auto type = header("Content-Type");
    const auto at = type.find("boundary=");
    if (at == std::string::npos) {
        return {};
    }
    // 9 is the length of "boundary=". The value ends at ';' and loses surrounding quotes:
    // `boundary="b1"; x=y` gives b1, so the marker is --b1.
    std::string boundary = type.substr(at + 9);
    boundary = boundary.substr(0, boundary.find(';'));
    if (!boundary.empty() && boundary.front() == '"') {
        boundary = boundary.substr(1, boundary.find('"', 1) - 1);
    }
    const std::string marker = "--" + boundary;
    std::vector<MimePart> result;
    auto start = body.find(marker);
    while (start != std::string::npos) {
        // Each part starts on the line after its marker and ends before the CRLF that precedes the
        // next marker. The closing --b1-- ends the loop, as does a missing next marker.
        const auto contentStart = body.find("\r\n", start) + 2;
        const auto next = body.find("\r\n" + marker, contentStart);
        if (next == std::string::npos || body.compare(start + marker.size(), 2, "--") == 0) {
            break;
        }
        result.push_back(parse(body.substr(contentStart, next - contentStart)));
        start = next + 2;
    }
    return result;
}

std::string MimePart::decodedBody() const {
    // The encoding name is compared without regard to case; any encoding other than base64 leaves
    // the body unchanged.
    if (lower(header("Content-Transfer-Encoding")) == "base64") {
        return QByteArray::fromBase64(QByteArray::fromStdString(body)).toStdString();
    }
    return body;
}

} // namespace testing_support
