/*
 * Turns the two note store calls into HTTP POSTs and brings each reply back to its completion on
 * the main loop. listNotebooks encodes inline and goes through post, which counts the call as
 * pending. createNote counts the call itself, encodes on a global queue, then returns to the main
 * queue to send. Both calls end in send, which records the WatchedRequest in running_ and passes
 * the outcome to the captured Finish. Every callback carries a copy of generation_, so after
 * cancelAll moves it on, late encodings and replies return without touching pending_ or running
 * their completion.
 */
#include "platform/services/NoteStoreClient.h"

#include "platform/foundation/Dispatch.h"
#include "platform/net/WatchedRequest.h"

namespace platform {

namespace {

constexpr const char* kThriftType = "application/x-thrift";

// Lets a Failure become the Result<T> a completion expects, so both branches of the ternary share
// one type.
template <typename T> notestore::Result<T> failed(const notestore::Failure& failure) {
    return failure;
}

} // namespace

std::shared_ptr<NoteStoreClient> NoteStoreClient::create(double timeoutSeconds) {
    return std::shared_ptr<NoteStoreClient>(new NoteStoreClient(timeoutSeconds));
}

NoteStoreClient::~NoteStoreClient() = default;

void NoteStoreClient::listNotebooks(const std::string& noteStoreUrl, const std::string& token,
                                    NotebooksCompletion completion) {
    // The sequence id is written into the request and must come back in the reply, or decoding
    // reports a reply to another call.
    const auto sequence = nextSequence_++;
    post(noteStoreUrl, notestore::encodeListNotebooks(token, sequence),
         [sequence, completion](const Bytes* reply, const notestore::Failure& failure) {
             completion(reply ? notestore::decodeListNotebooksReply(*reply, sequence)
                              : failed<std::vector<notestore::Notebook>>(failure));
         });
}

void NoteStoreClient::createNote(const std::string& noteStoreUrl, const std::string& token,
                                 notestore::Note note, NoteCompletion completion, notestore::BodyFill fill) {
    const auto sequence = nextSequence_++;
    // Taken now rather than at send time, so a cancelAll while the body is still being encoded
    // drops this call too.
    const auto generation = generation_;
    ++pending_;
    std::weak_ptr<NoteStoreClient> weak = weak_from_this();
    Finish finish = [sequence, completion](const Bytes* reply, const notestore::Failure& failure) {
        completion(reply ? notestore::decodeCreateNoteReply(*reply, sequence)
                         : failed<notestore::Note>(failure));
    };
    // A note's body can be megabytes: encoding it is kept off the main loop.
    Dispatch::globalQueue(QueuePriority::Default)
        .async([weak, noteStoreUrl, token, note = std::move(note), fill = std::move(fill), sequence,
                generation, finish = std::move(finish)]() mutable {
            auto body = notestore::encodeCreateNote(token, note, sequence, fill);
            // Releases the worker's copy of the note as soon as its bytes exist.
            note = {};
            Dispatch::mainQueue().async([weak, noteStoreUrl, body = std::move(body), generation,
                                         finish = std::move(finish)]() mutable {
                auto self = weak.lock();
                // The client is gone, or cancelAll ran in the meantime and already reset pending_.
                // Nothing is decremented and the completion never runs.
                if (!self || self->generation_ != generation) {
                    return;
                }
                // The bytes are missing only when the fill callback failed, so the call ends here
                // and no request is made.
                if (!body) {
                    --self->pending_;
                    finish(nullptr,
                           {notestore::Failure::Kind::Transport, 0, "the note's file cannot be read"});
                    return;
                }
                // send, not post, because pending_ was already raised when the call was queued.
                self->send(noteStoreUrl, std::move(*body), finish);
            });
        });
}

void NoteStoreClient::cancelAll() {
    for (const auto& weakCall : running_) {
        if (auto call = weakCall.lock()) {
            call->cancel();
        }
    }
    // Together with the generation bump, this makes any callback still queued for a cancelled call
    // return early.
    running_.clear();
    ++generation_;
    pending_ = 0;
}

void NoteStoreClient::post(const std::string& url, Bytes body, Finish finish) {
    ++pending_;
    send(url, std::move(body), std::move(finish));
}

void NoteStoreClient::send(const std::string& url, Bytes body, Finish finish) {
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = {{"Content-Type", kThriftType}, {"Accept", kThriftType}};
    request.body = std::move(body);
    request.maxBodyBytes = kMaxReplyBytes;

    std::weak_ptr<NoteStoreClient> weak = weak_from_this();
    const auto generation = generation_;
    // Prunes requests that have already ended, so running_ holds only those that cancelAll may
    // still need to stop.
    std::erase_if(running_, [](const auto& call) { return call.expired(); });
    running_.push_back(WatchedRequest::send(
        http_, std::move(request), timeout_,
        [weak, generation, finish](const HttpResponse& response) {
            auto self = weak.lock();
            if (!self || self->generation_ != generation) {
                return;
            }
            // Decremented before finish, so pendingCalls already leaves this call out inside its
            // own completion.
            --self->pending_;
            // A timeout counts only when no response completed. Any other failure is Transport,
            // described by the HTTP status when a response arrived, else by the request's error
            // text.
            if (response.succeeded()) {
                finish(&response.body, {});
            } else if (!response.completed && response.error == WatchedRequest::kTimedOut) {
                finish(nullptr, {notestore::Failure::Kind::TimedOut, 0, {}});
            } else {
                finish(nullptr, {notestore::Failure::Kind::Transport, 0,
                                 response.completed ? "HTTP status " + std::to_string(response.status)
                                                    : response.error});
            }
        },
        [weak] {
            if (auto self = weak.lock(); self && self->progressed_) {
                self->progressed_();
            }
        }));
}

} // namespace platform
