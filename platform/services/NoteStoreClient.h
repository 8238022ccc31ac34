#pragma once
// The note store's two calls over HTTP(S) POST: the Thrift body goes to the
// note store URL the sign-in gave (a note's body encoded on a worker), and
// the reply is decoded on the main run loop. Every call ends in exactly one completion, at the latest when
// nothing has moved for the time-out (a slow upload that keeps moving goes
// on). Main thread only.

#include "platform/net/HttpClient.h"
#include "platform/services/NoteStoreCodec.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class WatchedRequest;

class NoteStoreClient : public std::enable_shared_from_this<NoteStoreClient> {
public:
    using NotebooksCompletion = std::function<void(notestore::Result<std::vector<notestore::Notebook>>)>;
    using NoteCompletion = std::function<void(notestore::Result<notestore::Note>)>;

    // A longer reply fails its call (the sign-in's token replies too).
    static constexpr std::size_t kMaxReplyBytes = std::size_t(1) << 20;

    static std::shared_ptr<NoteStoreClient> create(double timeoutSeconds);
    ~NoteStoreClient();

    void listNotebooks(const std::string& noteStoreUrl, const std::string& token,
                       NotebooksCompletion completion);
    // The call is encoded on a worker (with a body from `fill`, see
    // encodeCreateNote), then sent from the main loop.
    void createNote(const std::string& noteStoreUrl, const std::string& token, notestore::Note note,
                    NoteCompletion completion, notestore::BodyFill fill = {});

    // Calls not yet completed.
    int pendingCalls() const { return pending_; }
    // Drops every running call; their completions never run.
    void cancelAll();
    // Runs on the main loop whenever a call's bytes are seen moving.
    void setProgressed(std::function<void()> progressed) { progressed_ = std::move(progressed); }

private:
    explicit NoteStoreClient(double timeoutSeconds) : timeout_(timeoutSeconds) {}

    using Finish = std::function<void(const Bytes* reply, const notestore::Failure& failure)>;
    // Sends `body` and hands the reply body to `finish` (or none, with the failure).
    void post(const std::string& url, Bytes body, Finish finish);
    // The same for a call already counted as pending.
    void send(const std::string& url, Bytes body, Finish finish);

    double timeout_;
    std::shared_ptr<HttpClient> http_ = std::make_shared<HttpClient>(2);
    std::vector<std::weak_ptr<WatchedRequest>> running_;
    std::int32_t nextSequence_ = 1;
    std::uint64_t generation_ = 0; // moves on when every running call is dropped
    int pending_ = 0;
    std::function<void()> progressed_;
};

} // namespace platform
