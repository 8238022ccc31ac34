#include "platform/services/LoopbackRedirectListener.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/FormEncoding.h"
#include "platform/net/HttpServerThread.h"
#include "platform/security/KeyDerivation.h"
#include "platform/services/LoopbackRedirectRoute.h"

#include <httplib.h>

#include <atomic>
#include <mutex>

namespace platform {

namespace {

constexpr const char* kAcceptedPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Scribora</title></head>"
    "<body><p>You are signed in. You can close this window and go back to Scribora.</p></body></html>";
constexpr const char* kRefusedPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Scribora</title></head>"
    "<body><p>Scribora is not waiting for this sign-in. Start it again from Scribora.</p></body></html>";

} // namespace

void addLoopbackReturnRoute(httplib::Server& server, LoopbackRedirectListener::Expectation expectation,
                            std::shared_ptr<std::atomic<bool>> accepted,
                            std::function<void(const std::string& target)> onAccepted) {
    server.Get(".*", [expectation = std::move(expectation), accepted = std::move(accepted),
                      onAccepted = std::move(onAccepted)](const httplib::Request& request,
                                                          httplib::Response& response) {
        // Read as the handler reads the URL: the path as sent and the query's
        // form fields. The library's own reading differs (escapes in the path,
        // an "=" in a value), and a return the handler then refused would
        // still end the listening.
        const std::string_view target = request.target;
        const bool onPath = target.substr(0, target.find_first_of("?#")) == expectation.path;
        const auto value = formValue(parseFormEncoded(queryOfUrl(target)), expectation.parameterName);
        const bool matches = onPath && value && constantTimeTextEquals(*value, expectation.value);
        bool expected = false;
        if (!matches || !accepted->compare_exchange_strong(expected, true)) {
            response.status = onPath ? 400 : 404;
            response.set_content(kRefusedPage, "text/html; charset=utf-8");
            return;
        }
        response.set_content(kAcceptedPage, "text/html; charset=utf-8");
        onAccepted(request.target);
    });
}

struct LoopbackRedirectListener::State {
    std::mutex mutex;
    std::unique_ptr<httplib::Server> server;
    HttpServerThread thread;
    int port = 0;
    std::string path;
    // Bumped by every start and stop, so a return posted for an earlier
    // listening is dropped.
    std::uint64_t generation = 0;
    std::shared_ptr<std::atomic<bool>> accepted;

    void shutDown() {
        std::unique_ptr<httplib::Server> oldServer;
        HttpServerThread oldThread;
        {
            std::lock_guard lock(mutex);
            ++generation;
            oldServer = std::move(server);
            oldThread = std::move(thread);
            port = 0;
            path.clear();
        }
        oldThread.stop();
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
    auto onAccepted = [generation, weakState, handler](const std::string& target) {
        int port = 0;
        if (auto state = weakState.lock()) {
            std::lock_guard lock(state->mutex);
            port = state->port;
        }
        const std::string url = redirectUri(port, "") + target;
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
    };
    addLoopbackReturnRoute(*server, expectation, accepted, std::move(onAccepted));

    // Under the lock, so that a return cannot be handed on before the port is known.
    std::lock_guard lock(state_->mutex);
    const int boundPort = state_->thread.start(*server, port, kHost);
    if (boundPort <= 0) {
        log("LoopbackRedirectListener: cannot listen on port " + std::to_string(port));
        return false;
    }
    state_->port = boundPort;
    state_->path = expectation.path;
    state_->accepted = accepted;
    state_->server = std::move(server);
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
