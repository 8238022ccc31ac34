#pragma once
// The calling form every sharing destination shares: the caller sets the
// handlers (each bound to a weakly held target) before each share(), and
// when the delivery ends exactly one of them runs, once: done on success,
// error on failure, cancel (mail only) when the user cancels.
//
// A destination delivers through its own asynchronous means and reports
// through the ShareCompletion it is handed; only the first report of a share
// counts, and none after the share was abandoned (a caller that stopped
// waiting). Main thread only.

#include "platform/foundation/TargetAction.h"

#include <memory>
#include <string>

namespace scribora {

class ShareItem;

// The one report of one share.
class ShareCompletion {
public:
    void done() { finish(Outcome::Done); }
    void error() { finish(Outcome::Error); }
    void cancel() { finish(Outcome::Cancel); }
    bool isFinished() const { return finished_; }

private:
    friend class SharingDestination;
    enum class Outcome { Done, Error, Cancel };
    void finish(Outcome outcome);

    platform::TargetAction<> done_, error_, cancel_;
    bool finished_ = false;
};

class SharingDestination {
public:
    using Handler = platform::TargetAction<>;

    virtual ~SharingDestination() = default;

    void setDoneSelector(Handler handler) { done_ = std::move(handler); }
    void setErrorSelector(Handler handler) { error_ = std::move(handler); }
    // Only the mail destination ever cancels.
    void setCancelSelector(Handler handler) { cancel_ = std::move(handler); }

    // Starts a delivery of the item (a share still running is abandoned
    // first, or, where overlapping shares are not allowed, the new one fails).
    void share(const std::shared_ptr<ShareItem>& item);
    // True from share() until its report.
    bool isSharing() const { return current_ && !current_->isFinished(); }
    // The caller stops waiting: the running share reports nothing more and
    // the destination drops what it was doing.
    void abandon();

    // How long a caller waits for the report once the destination stops
    // waiting for the user (see isWaitingForUser and lastProgress).
    virtual double answerTimeout() const { return 30; }
    // True while the user has the share in hand (a sheet on screen); no
    // timeout counts meanwhile.
    virtual bool isWaitingForUser() const { return false; }
    // The run-loop time the share last moved on (its start, or the user's
    // last step).
    double lastProgress() const { return lastProgress_; }

protected:
    virtual void deliver(const std::shared_ptr<ShareItem>& item,
                         const std::shared_ptr<ShareCompletion>& completion) = 0;
    virtual void didAbandon() {}
    // A destination that cannot run two deliveries answers false: a share()
    // while one runs then fails at once, and the running one goes on.
    virtual bool allowsOverlappingShares() const { return true; }
    void noteProgress();

private:
    Handler done_, error_, cancel_;
    std::shared_ptr<ShareCompletion> current_;
    double lastProgress_ = 0;
};

} // namespace scribora
