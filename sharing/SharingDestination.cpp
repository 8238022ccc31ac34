/*
 * Gives each share a single-use completion holding copies of the destination's done, error and
 * cancel handlers; finishing or abandoning it clears them, so at most one answer reaches them.
 */
#include "sharing/SharingDestination.h"

#include "platform/foundation/RunLoop.h"

namespace scribora {

void ShareCompletion::finish(Outcome outcome) {
    // Later calls are ignored, so a delivery that answers twice is reported once.
    if (finished_) {
        return;
    }
    finished_ = true;
    // Copies: the handler may start the next share on the same destination.
    const auto handler = outcome == Outcome::Done ? done_ : outcome == Outcome::Error ? error_ : cancel_;
    done_.reset();
    error_.reset();
    cancel_.reset();
    handler();
}

void SharingDestination::share(const std::shared_ptr<ShareItem>& item) {
    if (isSharing() && !allowsOverlappingShares()) {
        // Reported on the loop, as any delivery's answer, to handlers of its own.
        auto refused = std::make_shared<ShareCompletion>();
        refused->error_ = error_;
        platform::RunLoop::main().post([refused] { refused->error(); });
        return;
    }
    // When overlaps are allowed, the running share is abandoned, which silences its answer, before
    // the new one starts.
    if (isSharing()) {
        abandon();
    }
    auto completion = std::make_shared<ShareCompletion>();
    completion->done_ = done_;
    completion->error_ = error_;
    completion->cancel_ = cancel_;
    current_ = completion;
    // Starts the silence clock that the chain's timeout measures from.
    noteProgress();
    deliver(item, completion);
}

void SharingDestination::abandon() {
    if (!isSharing()) {
        return;
    }
    auto completion = std::move(current_);
    completion->finished_ = true;
    completion->done_.reset();
    completion->error_.reset();
    completion->cancel_.reset();
    didAbandon();
}

void SharingDestination::noteProgress() {
    lastProgress_ = platform::RunLoop::main().now();
}

} // namespace scribora
