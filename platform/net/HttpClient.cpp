/*
 * Sends HTTP requests through performTransfer and delivers the buffered responses on the main run
 * loop. send records a cancel flag under a new id and runs perform on a pool thread with that flag
 * as the stop signal. The response is then posted back, and the posted step drops it if the
 * request was cancelled or the client's state is gone. sendSynchronously runs perform on the
 * calling thread with no id and no pool.
 */
#include "platform/net/HttpClient.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/CurlTransfer.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <unordered_map>

namespace platform {

namespace {

// Compares ASCII letters without regard to case, as header names need; lengths must match first.
bool sameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Takes the request by value: a sent request's body moves into the
// transfer instead of being copied (a note's body can be megabytes).
HttpResponse perform(HttpRequest request, const std::atomic<bool>& stop, const std::atomic<bool>* alsoStop) {
    net::TransferOptions transfer;
    transfer.method = request.method;
    transfer.url = request.url;
    transfer.headers = request.headers;
    transfer.body = std::move(request.body);
    transfer.timeout = request.timeout;
    if (request.bodyFile) {
        transfer.bodyFilePath = request.bodyFile->path;
        transfer.bodyFileOffset = request.bodyFile->offset;
        transfer.bodyFileLength = request.bodyFile->length;
    }
    transfer.progress = request.progress.get();
    transfer.maxBodyBytes = request.maxBodyBytes;
    if (request.reloadIgnoringCaches) {
        // Appended after the caller's headers, so a caller's own Cache-Control is sent alongside
        // them, not replaced.
        transfer.headers.emplace_back("Cache-Control", "no-cache");
        transfer.headers.emplace_back("Pragma", "no-cache");
    }
    HttpResponse response;
    net::BodySink sink;
    sink.memory = &response.body;
    auto outcome = net::performTransfer(transfer, sink, stop, alsoStop);
    response.completed = outcome.completed;
    response.status = outcome.status;
    response.headers = std::move(outcome.headers);
    response.error = outcome.error;
    response.tooLarge = sink.tooLarge;
    // completed stays true, so a caller can tell a server's answer that is not succeeded() from a
    // transport failure.
    if (response.completed && !response.succeeded()) {
        response.error = "HTTP status " + std::to_string(response.status);
    }
    return response;
}

} // namespace

// With repeated headers, only the first value is returned.
std::optional<std::string> HttpResponse::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (sameText(key, name)) {
            return value;
        }
    }
    return std::nullopt;
}

struct HttpClient::State {
    std::mutex mutex;
    RequestId nextId = 1;
    // Cancel flags of requests whose completion has not run yet.
    std::unordered_map<RequestId, std::shared_ptr<std::atomic<bool>>> live;
};

HttpClient::HttpClient(std::size_t maxConcurrent, std::size_t maxWaiting)
    : state_(std::make_shared<State>()), pool_(maxConcurrent, maxWaiting) {}

HttpClient::~HttpClient() = default;

HttpClient::RequestId HttpClient::send(HttpRequest request, Completion completion) {
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    RequestId id;
    {
        std::lock_guard lock(state_->mutex);
        id = state_->nextId++;
        state_->live[id] = cancelled;
    }
    std::weak_ptr<State> weakState = state_;
    // Shared, so every copy of `answer` calls the one completion without copying it.
    auto done = std::make_shared<Completion>(std::move(completion));
    // On the main loop: the completion runs unless cancelled meanwhile.
    auto answer = [weakState, id, cancelled, done](std::shared_ptr<HttpResponse> response) {
        RunLoop::postToMain([weakState, id, cancelled, done, response] {
            auto state = weakState.lock();
            // A cancel that comes after the response was posted still suppresses the completion.
            if (!state || cancelled->load()) {
                return;
            }
            {
                std::lock_guard lock(state->mutex);
                // Erased before the completion runs, so cancelling this id from inside the
                // completion finds nothing.
                state->live.erase(id);
            }
            if (*done) {
                (*done)(*response);
            }
        });
    };
    const std::atomic<bool>* stopping = &pool_.stopping();
    const bool queued = pool_.submit([request = std::move(request), cancelled, stopping, answer]() mutable {
        auto response = std::make_shared<HttpResponse>(perform(std::move(request), *cancelled, stopping));
        // A cancelled request or a stopping pool posts nothing, and its completion never runs.
        if (cancelled->load() || stopping->load()) {
            return;
        }
        answer(std::move(response));
    });
    // A refused request still gets its completion on the main loop, with completed false and the
    // waiting-bound error.
    if (!queued) {
        log("HTTP client: too many requests are waiting; a request is refused");
        auto refused = std::make_shared<HttpResponse>();
        refused->error = kTooManyWaitingError;
        answer(std::move(refused));
    }
    return id;
}

// Setting the flag aborts a running transfer and stops a posted completion; an unknown or already
// answered id is ignored.
void HttpClient::cancel(RequestId id) {
    std::lock_guard lock(state_->mutex);
    if (auto it = state_->live.find(id); it != state_->live.end()) {
        it->second->store(true);
        state_->live.erase(it);
    }
}

void HttpClient::cancelAll() {
    std::lock_guard lock(state_->mutex);
    for (auto& [id, flag] : state_->live) {
        flag->store(true);
    }
    state_->live.clear();
}

HttpResponse HttpClient::sendSynchronously(const HttpRequest& request) {
    // The flag is never set, so only the stop of the waiting threads, checked inside
    // performTransfer, can end this transfer early.
    std::atomic<bool> never{false};
    return perform(request, never, nullptr);
}

HttpResponse HttpClient::sendSynchronously(const HttpRequest& request, const std::atomic<bool>& stop) {
    return perform(request, stop, nullptr);
}

void HttpClient::waitUntilTransfersDone() {
    pool_.waitUntilIdle();
}

} // namespace platform
