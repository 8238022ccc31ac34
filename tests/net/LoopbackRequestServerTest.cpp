// The listener for the browser's return: one request per connection, read
// within its limits, and nothing a client does holds up another or the stop.
#include "platform/net/LoopbackRequestServer.h"

#include "platform/foundation/MockClock.h"
#include "tests/support/LoopbackSocket.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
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
    // All it is sent until the server closes; none when the server has not
    // closed within 20 s (a bound against a hang, never reached by a server
    // that keeps its limits).
    std::optional<std::string> receiveAll() const {
        std::string all;
        char buffer[4096];
        pollfd p{fd, POLLIN, 0};
        while (::poll(&p, 1, 20000) > 0) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                return all; // closed (or reset) by the server
            }
            all.append(buffer, static_cast<std::size_t>(n));
        }
        return std::nullopt;
    }
    // The status line's code of the whole answer; 0 when there is none.
    int status() const {
        const auto answer = receiveAll().value_or("");
        return answer.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(answer.c_str() + 9) : 0;
    }
    // Whether the server has closed this connection, looked at without waiting.
    bool closedNow() const {
        pollfd p{fd, POLLIN, 0};
        char byte;
        return ::poll(&p, 1, 0) == 1 && ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
    }
};

// A request of exactly `size` bytes, blank line included.
std::string headOfSize(std::size_t size) {
    const std::string start = "GET /return?state=x HTTP/1.1\r\nX-Pad: ";
    const std::string end = "\r\n\r\n";
    return start + std::string(size - start.size() - end.size(), 'a') + end;
}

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
        const std::string reply = client.receiveAll().value_or("");
        EXPECT_EQ(reply.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << reply;
        EXPECT_NE(reply.find("\r\n\r\nGET /return?state=x"), std::string::npos) << reply;
    }
    {
        Client client(port);
        client.send("NONSENSE\r\n\r\n");
        EXPECT_EQ(client.status(), 400);
    }
    {
        // A head past the size limit is refused, not waited on.
        Client client(port);
        client.send("GET /" + std::string(100, 'a'));
        EXPECT_EQ(client.status(), 400);
    }
    // The port is this machine's browser's alone, and not shared.
    LoopbackRequestServer second;
    EXPECT_EQ(second.start(port, echoTarget), 0);
}

// A client that never finishes its head is closed at its deadline, on the
// steady clock the application uses.
TEST(LoopbackRequestServerTest, AClientThatNeverFinishesIsClosedAtItsDeadline) {
    LoopbackRequestServer server;
    const int port = server.start(0, echoTarget, {0.2, 8192, 64});
    ASSERT_GT(port, 0);
    Client slow(port);
    slow.send("GET /ret");
    EXPECT_EQ(slow.receiveAll(), std::optional<std::string>("")) << "closed by the server, without an answer";
}

// The limits the sign-in listener runs with: a head has five seconds from
// its connection and 8 KiB (with its blank line), and 64 may be open.
TEST(LoopbackRequestServerTest, TheDefaultLimits) {
    auto clock = std::make_shared<platform::MockClock>();
    LoopbackRequestServer::Limits limits;
    limits.clock = clock;
    LoopbackRequestServer server;
    const int port = server.start(0, echoTarget, limits);
    ASSERT_GT(port, 0);
    // Each answered request has passed through a round of the server's loop,
    // in which every connection opened before it was looked at.
    const auto answered = [port](const std::string& head) {
        Client client(port);
        client.send(head);
        return client.status();
    };
    const double start = clock->now();
    Client slow(port);
    slow.send("GET /ret");
    ASSERT_EQ(answered("GET /return HTTP/1.1\r\n\r\n"), 200);

    clock->set(start + 4.99);
    ASSERT_EQ(answered("GET /return HTTP/1.1\r\n\r\n"), 200);
    EXPECT_FALSE(slow.closedNow()) << "closed before its five seconds";
    clock->set(start + 5);
    ASSERT_EQ(answered("GET /return HTTP/1.1\r\n\r\n"), 200);
    EXPECT_TRUE(slow.closedNow()) << "still open at its deadline";

    for (const std::size_t size : {std::size_t(8192), std::size_t(8193)}) {
        EXPECT_EQ(answered(headOfSize(size)), size <= 8192 ? 200 : 400) << size;
    }

    std::vector<std::unique_ptr<Client>> open;
    for (int i = 0; i < 64; ++i) {
        open.push_back(std::make_unique<Client>(port));
        open.back()->send("GET /ret");
    }
    ASSERT_EQ(answered("GET /return HTTP/1.1\r\n\r\n"), 200);
    EXPECT_TRUE(open[0]->closedNow()) << "the oldest gives way to the 65th";
    EXPECT_FALSE(open[1]->closedNow());
}

// The head's limit holds however its bytes are read: a blank line that
// comes after the limit does not let the head in (the server reads 2 KiB
// at a time).
TEST(LoopbackRequestServerTest, AHeadPastItsLimitIsRefusedWhereverItsBlankLineFalls) {
    LoopbackRequestServer server;
    const int port = server.start(0, echoTarget, {5, 8192, 64});
    ASSERT_GT(port, 0);
    const struct {
        std::size_t size;
        int status;
    } cases[] = {{100, 200}, {8192, 200}, {8193, 400}, {9284, 400}, {10240, 400}, {10408, 400}};
    for (const auto& c : cases) {
        Client client(port);
        client.send(headOfSize(c.size));
        EXPECT_EQ(client.status(), c.status) << c.size;
    }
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
    EXPECT_EQ(newcomer.status(), 200);
    // Closed before the newcomer was read (a reset: its bytes went unread).
    pollfd p{slow.front()->fd, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 0), 1);
    char byte;
    EXPECT_LE(::recv(slow.front()->fd, &byte, 1, 0), 0);
    p.fd = slow.back()->fd;
    EXPECT_EQ(::poll(&p, 1, 0), 0) << "a newer one still waits for its head";
}
