/*
 * Serves one sign-in return on a loopback server. answerLoopbackReturn judges each request on the
 * server's thread; for an accepted return, the closure built in start() posts the full URL to the
 * main run loop, where the listener shuts down and then the handler runs. State is shared by weak
 * pointer between the listener, the server's thread and the posted task. Its mutex guards the
 * server, port and path, and its generation counter makes a posted return from an earlier start,
 * or one arriving after a stop, drop out.
 */
#include "platform/services/LoopbackRedirectListener.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/FormEncoding.h"
#include "platform/security/KeyDerivation.h"
#include "platform/services/LoopbackRedirectRoute.h"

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

LoopbackReturnAnswer answerLoopbackReturn(const LoopbackRequestServer::Request& request,
                                          const LoopbackRedirectListener::Expectation& expectation,
                                          std::atomic<bool>& accepted) {
    // Read as the handler reads the URL: the path as sent and the query's form fields.
    const std::string_view target = request.target;
    // The path is the target up to the first '?' or '#', compared byte for byte without decoding:
    // "/oauth/return?code=1&state=abc" gives "/oauth/return".
    const bool onPath = target.substr(0, target.find_first_of("?#")) == expectation.path;
    const bool get = request.method == "GET";
    const auto value = formValue(parseFormEncoded(queryOfUrl(target)), expectation.parameterName);
    // The value is compared in constant time, so the answer's timing does not depend on how much
    // of it matches.
    const bool matches = get && onPath && value && constantTimeTextEquals(*value, expectation.value);
    bool expected = false;
    LoopbackReturnAnswer answer;
    // Only the first matching request turns accepted from false to true; a repeat of the same
    // return is refused. A GET on the path gets 400 and anything else gets 404.
    if (!matches || !accepted.compare_exchange_strong(expected, true)) {
        answer.status = get && onPath ? 400 : 404;
        answer.response = LoopbackRequestServer::htmlResponse(answer.status, kRefusedPage);
        return answer;
    }
    answer.status = 200;
    answer.accepted = true;
    answer.response = LoopbackRequestServer::htmlResponse(200, kAcceptedPage);
    return answer;
}

struct LoopbackRedirectListener::State {
    std::mutex mutex;
    std::unique_ptr<LoopbackRequestServer> server;
    int port = 0;
    std::string path;
    // Bumped by every start and stop, so a return posted for an earlier
    // listening is dropped.
    std::uint64_t generation = 0;

    // Bumps the generation and detaches the server under the lock, so that posted returns are
    // dropped and port() reads 0.
    void shutDown() {
        std::unique_ptr<LoopbackRequestServer> oldServer;
        {
            std::lock_guard lock(mutex);
            ++generation;
            oldServer = std::move(server);
            port = 0;
            path.clear();
        }
        // Outside the lock: its thread may be answering, and the answer takes it.
        oldServer.reset();
    }
};

LoopbackRedirectListener::LoopbackRedirectListener() : state_(std::make_shared<State>()) {}

LoopbackRedirectListener::~LoopbackRedirectListener() {
    state_->shutDown();
}

bool LoopbackRedirectListener::start(int port, Expectation expectation, Handler handler) {
    // Any earlier listening stops even when the new expectation is then refused.
    state_->shutDown();
    if (expectation.path.empty() || expectation.path.front() != '/' || expectation.value.empty() ||
        expectation.parameterName.empty() || !handler) {
        log("LoopbackRedirectListener: nothing to wait for");
        return false;
    }
    // One flag per start, so each listening accepts at most one return.
    auto accepted = std::make_shared<std::atomic<bool>>(false);
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(state_->mutex);
        generation = ++state_->generation;
    }
    std::weak_ptr<State> weakState = state_;
    auto respond = [generation, weakState, handler, expectation,
                    accepted](const LoopbackRequestServer::Request& request) {
        auto answer = answerLoopbackReturn(request, expectation, *accepted);
        if (!answer.accepted) {
            return answer.response;
        }
        // Read under the lock; if the listener is already gone the port stays 0.
        int port = 0;
        if (auto state = weakState.lock()) {
            std::lock_guard lock(state->mutex);
            port = state->port;
        }
        const std::string url = redirectUri(port, "") + request.target;
        RunLoop::postToMain([weakState, generation, handler, url] {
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
            // The listener is stopped before the handler runs, so the handler sees isListening()
            // false and may call start() again.
            state->shutDown();
            handler(url);
        });
        return answer.response;
    };

    auto server = std::make_unique<LoopbackRequestServer>();
    // Under the lock, so that a return cannot be handed on before the port is known.
    std::lock_guard lock(state_->mutex);
    // A port of 0 asks the system for one; the port actually bound is what gets stored, and a
    // result of 0 or less means nothing could be bound.
    const int boundPort = server->start(port, std::move(respond));
    if (boundPort <= 0) {
        log("LoopbackRedirectListener: cannot listen on port " + std::to_string(port));
        return false;
    }
    state_->port = boundPort;
    state_->path = expectation.path;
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
