#include "platform/net/LoopbackRequestServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cmath>
#include <deque>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// A connection that has been accepted and not yet answered; `head` holds every byte read from it
// so far.
struct PendingRequest {
    int fd;
    double deadline; // on the limits' clock
    std::string head;
};

// Returns a nonblocking listening socket on the loopback address, or -1 when socket, bind or
// listen fails (the socket is closed in that case); port 0 lets the system pick the port.
int listenOn(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return -1;
    }
    // Address reuse only, never port sharing: a second listener on the same
    // port must fail rather than take half the returns.
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 128) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads back the port actually bound, which is the only way to learn it when the system picked it;
// 0 when getsockname fails.
int boundPort(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return 0;
    }
    return ntohs(address.sin_port);
}

// Only the statuses this server writes have their own phrase; any other status gets "Error".
const char* reasonOf(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    default:
        return "Error";
    }
}

// Printable ASCII without space, so a space inside a part, a control character, DEL or any byte of
// 0x80 and up makes parseHead fail, whether char is signed or not.
bool isTokenChar(char c) {
    return c > ' ' && c < 0x7f;
}

} // namespace

LoopbackRequestServer::~LoopbackRequestServer() {
    stop();
}

int LoopbackRequestServer::start(int port, Responder responder, Limits limits) {
    // Stopping first lets the same object be started again without leaking the old thread or
    // sockets.
    stop();
    const int listening = listenOn(port);
    if (listening < 0) {
        return 0;
    }
    int wake[2];
    // If the pipe cannot be made, the listener is closed and 0 is returned, so nothing runs.
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(listening);
        return 0;
    }
    const int bound = boundPort(listening);
    // Set before the thread starts, so a stop() arriving at any later point can wake it.
    wakeWrite_ = wake[1];
    // The thread takes ownership of the listening socket and the pipe's read end; serve() closes
    // both when it returns.
    thread_ = std::thread([this, listening, wakeRead = wake[0], responder = std::move(responder), limits] {
        serve(listening, wakeRead, responder, limits);
    });
    return bound;
}

void LoopbackRequestServer::stop() {
    // One byte is enough, since serve() ends on any event on the pipe. When nothing is running,
    // wakeWrite_ is -1, so a second stop() does nothing.
    if (wakeWrite_ >= 0) {
        const char byte = 0;
        [[maybe_unused]] ssize_t n = ::write(wakeWrite_, &byte, 1);
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    if (wakeWrite_ >= 0) {
        ::close(wakeWrite_);
        wakeWrite_ = -1;
    }
}

void LoopbackRequestServer::serve(int listening, int wake, Responder responder, Limits limits) {
    // Accepted connections are appended, so the front is always the earliest accepted, and that is
    // the one evicted when the limit is reached.
    std::deque<PendingRequest> connections; // oldest first
    const std::shared_ptr<const Clock> clock =
        limits.clock ? limits.clock : std::make_shared<const SteadyClock>();
    bool running = true;
    while (running) {
        std::vector<pollfd> polled{{wake, POLLIN, 0}, {listening, POLLIN, 0}};
        for (const auto& c : connections) {
            polled.push_back({c.fd, POLLIN, 0});
        }
        // With no connection pending there is no deadline, and poll waits only for the pipe or the
        // listener.
        int timeoutMs = -1;
        if (!connections.empty()) {
            const auto first = std::min_element(
                connections.begin(), connections.end(),
                [](const PendingRequest& a, const PendingRequest& b) { return a.deadline < b.deadline; });
            // Whole milliseconds, rounded up; a far deadline is looked at again within a minute.
            const double left = std::clamp(first->deadline - clock->now(), 0.0, 60.0);
            // The extra millisecond makes poll return after the deadline rather than just before
            // it. For example, 2.3004 s left gives ceil(2300.4) + 1 = 2302 ms; a deadline already
            // passed clamps to 0 and gives 1 ms.
            timeoutMs = static_cast<int>(std::ceil(left * 1000)) + 1;
        }
        // An interrupted poll just goes round again; any other poll error ends serving, and every
        // socket is closed below.
        if (::poll(polled.data(), polled.size(), timeoutMs) < 0 && errno != EINTR) {
            break;
        }
        if (polled[0].revents) {
            break; // stop
        }
        const double now = clock->now();
        // Reads first: the connections polled are those before any accepted now.
        std::vector<int> finished;
        // Entries 0 and 1 are the pipe and the listener, so entry i belongs to connections[i - 2].
        // This holds because no connection is added or removed between building `polled` and this
        // loop.
        for (std::size_t i = 2; i < polled.size(); ++i) {
            PendingRequest& c = connections[i - 2];
            bool done = false;
            if (polled[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                char buffer[2048];
                const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
                if (n <= 0) {
                    // Zero bytes means the peer closed its side; a real error also drops the
                    // connection, but EAGAIN or EINTR leaves it waiting for more.
                    done = n == 0 || (errno != EAGAIN && errno != EINTR);
                } else {
                    c.head.append(buffer, static_cast<std::size_t>(n));
                    // Past the limit however the reads fall: a blank line
                    // after it does not make the head any shorter.
                    const auto end = c.head.find("\r\n\r\n");
                    // Bytes after the blank line are not counted. For example, "GET /
                    // HTTP/1.1\r\n\r\nxyz" has end 14 and headSize 18; with no blank line yet, the
                    // whole buffer counts against the limit.
                    const std::size_t headSize = end == std::string::npos ? c.head.size() : end + 4;
                    if (headSize > limits.headBytes) {
                        const std::string answer = htmlResponse(400, "");
                        [[maybe_unused]] ssize_t sent =
                            ::send(c.fd, answer.data(), answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
                        done = true;
                    } else if (end != std::string::npos) {
                        Request request;
                        // The parser gets everything up to and including the last header's CRLF
                        // but not the blank line; it only needs the first CRLF.
                        const std::string answer =
                            parseHead(std::string_view(c.head).substr(0, end + 2), &request)
                                ? responder(request)
                                : htmlResponse(400, "");
                        // Small enough for the socket's buffer; a client that
                        // reads nothing loses it rather than holding us up.
                        [[maybe_unused]] ssize_t sent =
                            ::send(c.fd, answer.data(), answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
                        done = true;
                    }
                }
            }
            // The clock is read once per round after poll, so a connection past its deadline is
            // closed unanswered even if some of its bytes arrived in this round.
            if (done || now >= c.deadline) {
                finished.push_back(c.fd);
            }
        }
        // Closing happens only here, after the loop, so that connections stayed aligned with
        // `polled` while they were being read.
        std::erase_if(connections, [&](const PendingRequest& c) {
            if (std::find(finished.begin(), finished.end(), c.fd) == finished.end()) {
                return false;
            }
            ::close(c.fd);
            return true;
        });
        if (polled[1].revents & POLLIN) {
            // Accepts every connection queued since the last poll; the nonblocking listener fails
            // accept4 once none is left.
            while (true) {
                const int fd = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (fd < 0) {
                    break;
                }
                if (connections.size() >= limits.connections) {
                    // The one that has had the longest to finish gives way.
                    ::close(connections.front().fd);
                    connections.pop_front();
                }
                // The deadline runs from the time of accept, so headSeconds bounds the whole head,
                // not each read.
                connections.push_back({fd, clock->now() + limits.headSeconds, {}});
            }
        }
    }
    // Reached through stop() or a poll failure: every socket serve() owns is closed here.
    for (const auto& c : connections) {
        ::close(c.fd);
    }
    ::close(listening);
    ::close(wake);
}

// The method is everything before the first space, the version everything after the last space,
// and the target everything in between. For "GET /x HTTP/1.1", that gives spaces at 3 and 6 and
// target "/x". "GET /" has only one space and fails.
bool LoopbackRequestServer::parseHead(std::string_view head, Request* request) {
    const auto lineEnd = head.find("\r\n");
    if (lineEnd == std::string_view::npos) {
        return false;
    }
    const std::string_view line = head.substr(0, lineEnd);
    const auto firstSpace = line.find(' ');
    const auto lastSpace = line.rfind(' ');
    if (firstSpace == std::string_view::npos || lastSpace == firstSpace) {
        return false;
    }
    const std::string_view method = line.substr(0, firstSpace);
    const std::string_view target = line.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    const std::string_view version = line.substr(lastSpace + 1);
    const auto allTokens = [](std::string_view text) {
        return !text.empty() && std::all_of(text.begin(), text.end(), isTokenChar);
    };
    if (!allTokens(method) || !allTokens(target) || (version != "HTTP/1.1" && version != "HTTP/1.0")) {
        return false;
    }
    request->method = std::string(method);
    request->target = std::string(target);
    return true;
}

// Content-Length is the page's size in bytes, so an empty page gives "Content-Length: 0" and a
// body of nothing.
std::string LoopbackRequestServer::htmlResponse(int status, std::string_view page) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reasonOf(status) +
           "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + std::to_string(page.size()) +
           "\r\nConnection: close\r\nCache-Control: no-store\r\n\r\n" + std::string(page);
}

} // namespace platform
