#include "platform/services/LoopbackRedirectListener.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/security/KeyDerivation.h"

#include <httplib.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace platform {

namespace {

constexpr const char* kAcceptedPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Scribora</title></head>"
    "<body><p>You are signed in. You can close this window and go back to Scribora.</p></body></html>";
constexpr const char* kRefusedPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Scribora</title></head>"
    "<body><p>Scribora is not waiting for this sign-in. Start it again from Scribora.</p></body></html>";

} // namespace

struct LoopbackRedirectListener::State {
    std::mutex mutex;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    std::string path;
    // Bumped by every start and stop, so a return posted for an earlier
    // listening is dropped.
    std::uint64_t generation = 0;
    std::shared_ptr<std::atomic<bool>> accepted;

    void shutDown() {
        std::unique_ptr<httplib::Server> oldServer;
        std::thread oldThread;
        {
            std::lock_guard lock(mutex);
            ++generation;
            oldServer = std::move(server);
            oldThread = std::move(thread);
            port = 0;
            path.clear();
        }
        if (oldServer) {
            oldServer->stop();
        }
        if (oldThread.joinable()) {
            oldThread.join();
        }
    }
};

LoopbackRedirectListener::LoopbackRedirectListener() : state_(std::make_shared<State>()) {}

LoopbackRedirectListener::~LoopbackRedirectListener() {
    state_->shutDown();
}

bool LoopbackRedirectListener::start(int port, Expectation expectation, Handler handler) {
    state_->shutDown();
    if (expectation.path.empty() || expectation.path.front() != '/' || expectation.value.empty() ||
        expectation.parameterName.empty() || !handler) {
        log("LoopbackRedirectListener: nothing to wait for");
        return false;
    }
    auto server = std::make_unique<httplib::Server>();
    // One request per connection and short reads: a browser's idle
    // connection must not hold up stopping.
    server->set_keep_alive_max_count(1);
    server->set_read_timeout(1, 0);
    server->set_write_timeout(2, 0);
    // Address reuse only: with the library's default port sharing a second
    // listener on the same port would take half the returns.
    server->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });

    auto accepted = std::make_shared<std::atomic<bool>>(false);
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(state_->mutex);
        generation = ++state_->generation;
    }
    std::weak_ptr<State> weakState = state_;
    server->Get(".*", [expectation, accepted, generation, weakState, handler](const httplib::Request& request,
                                                                              httplib::Response& response) {
        const bool matches =
            request.path == expectation.path && request.has_param(expectation.parameterName.c_str()) &&
            constantTimeTextEquals(request.get_param_value(expectation.parameterName.c_str()),
                                   expectation.value);
        bool expected = false;
        if (!matches || !accepted->compare_exchange_strong(expected, true)) {
            response.status = request.path == expectation.path ? 400 : 404;
            response.set_content(kRefusedPage, "text/html; charset=utf-8");
            return;
        }
        response.set_content(kAcceptedPage, "text/html; charset=utf-8");
        int port = 0;
        if (auto state = weakState.lock()) {
            std::lock_guard lock(state->mutex);
            port = state->port;
        }
        const std::string url = redirectUri(port, "") + request.target;
        RunLoop::main().post([weakState, generation, handler, url] {
            auto state = weakState.lock();
            if (!state) {
                return;
            }
            {
                std::lock_guard lock(state->mutex);
                if (state->generation != generation) {
                    return;
                }
            }
            state->shutDown();
            handler(url);
        });
    });

    int boundPort = 0;
    if (port == 0) {
        boundPort = server->bind_to_any_port(kHost);
    } else if (server->bind_to_port(kHost, port)) {
        boundPort = port;
    }
    if (boundPort <= 0) {
        log("LoopbackRedirectListener: cannot listen on port " + std::to_string(port));
        return false;
    }
    auto* rawServer = server.get();
    {
        std::lock_guard lock(state_->mutex);
        state_->port = boundPort;
        state_->path = expectation.path;
        state_->accepted = accepted;
        state_->server = std::move(server);
        state_->thread = std::thread([rawServer] { rawServer->listen_after_bind(); });
    }
    // A stop before the loop runs would be lost; wait until it runs.
    while (!rawServer->is_running()) {
        std::this_thread::yield();
    }
    return true;
}

void LoopbackRedirectListener::stop() {
    state_->shutDown();
}

bool LoopbackRedirectListener::isListening() const {
    std::lock_guard lock(state_->mutex);
    return state_->server != nullptr;
}

int LoopbackRedirectListener::port() const {
    std::lock_guard lock(state_->mutex);
    return state_->port;
}

std::string LoopbackRedirectListener::redirectUri() const {
    std::lock_guard lock(state_->mutex);
    return redirectUri(state_->port, state_->path);
}

std::string LoopbackRedirectListener::redirectUri(int port, const std::string& path) {
    return std::string("http://") + kHost + ":" + std::to_string(port) + path;
}

} // namespace platform
