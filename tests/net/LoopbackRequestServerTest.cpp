// The listener for the browser's return: one request per connection, read
// within its limits, and nothing a client does holds up another or the stop.
#include "platform/net/LoopbackRequestServer.h"

#include "tests/support/LoopbackSocket.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

using platform::LoopbackRequestServer;

namespace {

// A client socket connected to 127.0.0.1:port; closed with the object.
struct Client {
    int fd = -1;
    explicit Client(int port) : fd(testing_support::connectToLoopback(port)) {}
    ~Client() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    void send(const std::string& text) const {
        [[maybe_unused]] ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    }
    // All it is sent until the server closes (bounded against a hang).
    std::string receiveAll() const {
        std::string all;
        char buffer[4096];
        pollfd p{fd, POLLIN, 0};
        while (::poll(&p, 1, 20000) > 0) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            all.append(buffer, static_cast<std::size_t>(n));
        }
        return all;
    }
};

std::string echoTarget(const LoopbackRequestServer::Request& request) {
    return LoopbackRequestServer::htmlResponse(200, request.method + " " + request.target);
}

} // namespace

TEST(LoopbackRequestServerTest, ReadsTheRequestLineOfAWholeHead) {
    struct Case {
        const char* head;
        bool parsed;
        const char* method;
        const char* target;
    };
    const Case cases[] = {
        {"GET /r?state=x HTTP/1.1\r\nHost: 127.0.0.1\r\n", true, "GET", "/r?state=x"},
        {"POST /r HTTP/1.0\r\n", true, "POST", "/r"},
        {"GET /r\r\n", false, "", ""},              // HTTP/0.9
        {"GET  HTTP/1.1\r\n", false, "", ""},       // no target
        {"GET /a b HTTP/1.1\r\n", false, "", ""},   // a blank in the target
        {"GET /r HTTP/2.0\r\n", false, "", ""},     // another version
        {"GET /r\x01 HTTP/1.1\r\n", false, "", ""}, // a control character
        {"GET /r HTTP/1.1", false, "", ""},         // no line end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        LoopbackRequestServer::Request request;
        EXPECT_EQ(LoopbackRequestServer::parseHead(c.head, &request), c.parsed);
        if (c.parsed) {
            EXPECT_EQ(request.method, c.method);
            EXPECT_EQ(request.target, c.target);
        }
    }
}

TEST(LoopbackRequestServerTest, AnswersEachConnectionOnceAndRefusesWhatItCannotRead) {
    LoopbackRequestServer server;
    const int port = server.start(0, echoTarget, {5, 64, 8});
    ASSERT_GT(port, 0);
    {
        Client client(port);
        client.send("GET /return?state=x HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        const std::string reply = client.receiveAll();
        EXPECT_EQ(reply.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << reply;
        EXPECT_NE(reply.find("\r\n\r\nGET /return?state=x"), std::string::npos) << reply;
    }
    {
        Client client(port);
        client.send("NONSENSE\r\n\r\n");
        EXPECT_EQ(client.receiveAll().rfind("HTTP/1.1 400 ", 0), 0u);
    }
    {
        // A head past the size limit is refused, not waited on.
        Client client(port);
        client.send("GET /" + std::string(100, 'a'));
        EXPECT_EQ(client.receiveAll().rfind("HTTP/1.1 400 ", 0), 0u);
    }
    // The port is this machine's browser's alone, and not shared.
    LoopbackRequestServer second;
    EXPECT_EQ(second.start(port, echoTarget), 0);
}

// A client that never finishes its head is closed at its deadline.
TEST(LoopbackRequestServerTest, AClientThatNeverFinishesIsClosedAtItsDeadline) {
    LoopbackRequestServer server;
    const int port = server.start(0, echoTarget, {0.2, 8192, 64});
    ASSERT_GT(port, 0);
    Client slow(port);
    slow.send("GET /ret");
    EXPECT_EQ(slow.receiveAll(), "") << "closed without an answer";
}

// When too many are open the oldest gives way, so a newcomer is always read.
TEST(LoopbackRequestServerTest, TheOldestConnectionGivesWayToANewcomer) {
    LoopbackRequestServer server;
    const int port = server.start(0, echoTarget, {60, 8192, 3});
    ASSERT_GT(port, 0);
    std::vector<std::unique_ptr<Client>> slow;
    for (int i = 0; i < 3; ++i) {
        slow.push_back(std::make_unique<Client>(port));
        slow.back()->send("GET /ret");
    }
    Client newcomer(port);
    newcomer.send("GET /return HTTP/1.1\r\n\r\n");
    EXPECT_EQ(newcomer.receiveAll().rfind("HTTP/1.1 200 ", 0), 0u);
    // Closed before the newcomer was read (a reset: its bytes went unread).
    pollfd p{slow.front()->fd, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 0), 1);
    char byte;
    EXPECT_LE(::recv(slow.front()->fd, &byte, 1, 0), 0);
    p.fd = slow.back()->fd;
    EXPECT_EQ(::poll(&p, 1, 0), 0) << "a newer one still waits for its head";
}
