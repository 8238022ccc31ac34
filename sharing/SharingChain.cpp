/*
 * Walks the destinations in table order. start resets the run and bumps the generation; runStep
 * skips to the next ticked step that has a destination and hands it the item; answer shows the
 * outcome and moves on. Handlers and timers carry the generation and step they were made for, so
 * ones left from an earlier run or a passed step do nothing. A per-step timeout abandons a silent
 * destination and counts its step as failed.
 */
#include "sharing/SharingChain.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringFormat.h"
#include "platform/services/Analytics.h"
#include "sharing/SharingDestination.h"

namespace scribora {

namespace {

// Passed as int through the handlers; a cancel shows no message.
enum Outcome { kDone, kError, kCancel };

// How often a share in the user's hands is looked at again.
constexpr double kUserPollInterval = 1.0;

constexpr const char* kShowNotification = "ShowNotification";

} // namespace

// Indexed like flags and destinations: entry i names destination i.
const std::array<SharingChain::Step, SharingChain::kStepCount>& SharingChain::steps() {
    static const std::array<Step, kStepCount> table{{
        {"Email", "Shared to Mail"},
        {"Photos", "Shared to Photo"},
        {"iTunes", "Shared to iTunes"},
        {"DropBox", "Shared to DropBox"},
        {"Evernote", "Shared to Evernote"},
    }};
    return table;
}

std::shared_ptr<SharingChain> SharingChain::create(Destinations destinations) {
    return std::shared_ptr<SharingChain>(new SharingChain(std::move(destinations)));
}

void SharingChain::start(std::shared_ptr<ShareItem> item, Flags flags, std::function<void()> finished) {
    item_ = std::move(item);
    flags_ = flags;
    finished_ = std::move(finished);
    running_ = true;
    ++generation_;
    runStep(0);
}

void SharingChain::runStep(int index) {
    // A timer left from the previous step must not check this one.
    platform::RunLoop::main().cancel(timeout_);
    timeout_ = platform::RunLoop::kNoTimer;
    // A ticked step without a destination still shows its failure message.
    while (index < kStepCount && (!flags_[index] || !destinations_[index])) {
        if (flags_[index]) {
            // Ticked, but nothing to deliver to.
            platform::NotificationCenter::defaultCenter().postNotificationName(
                kShowNotification, platform::stringWithFormat(kFailedMessage, steps()[index].title));
        }
        ++index;
    }
    current_ = index;
    if (index == kStepCount) {
        running_ = false;
        item_.reset();
        // Moved out before the call, so it runs once even if it restarts the chain.
        if (auto finished = std::move(finished_)) {
            finished();
        }
        return;
    }
    const auto& destination = destinations_[index];
    const auto self = shared_from_this();
    const auto generation = generation_;
    auto handler = [self, index, generation](int outcome) {
        return platform::TargetAction<>(self, [index, generation, outcome](SharingChain& chain) {
            // A late or repeated answer for a passed step or an earlier run is dropped here.
            if (chain.generation_ == generation && chain.running_ && chain.current_ == index) {
                chain.answer(index, outcome);
            }
        });
    };
    destination->setDoneSelector(handler(kDone));
    destination->setErrorSelector(handler(kError));
    destination->setCancelSelector(handler(kCancel));
    // Armed before share: a delivery that answers inside share moves the run on, and the next
    // runStep cancels this timer.
    armTimeout(destination->answerTimeout());
    destination->share(item_);
}

void SharingChain::answer(int index, int outcome) {
    const auto& step = steps()[index];
    if (outcome == kDone) {
        platform::NotificationCenter::defaultCenter().postNotificationName(
            kShowNotification, platform::stringWithFormat(kDoneMessage, step.title));
        platform::logAnalyticsEvent(step.analyticsEvent);
    } else if (outcome == kError) {
        platform::NotificationCenter::defaultCenter().postNotificationName(
            kShowNotification, platform::stringWithFormat(kFailedMessage, step.title));
    }
    runStep(index + 1);
}

void SharingChain::armTimeout(double delay) {
    auto& loop = platform::RunLoop::main();
    loop.cancel(timeout_);
    timeout_ = loop.callAfter(
        delay, platform::weakCall(weak_from_this(), [generation = generation_](SharingChain& chain) {
            if (chain.generation_ == generation) {
                chain.timeout_ = platform::RunLoop::kNoTimer;
                chain.checkTimeout();
            }
        }));
}

void SharingChain::checkTimeout() {
    if (!running_ || current_ >= kStepCount) {
        return;
    }
    const auto& destination = destinations_[current_];
    const double limit = destination->answerTimeout();
    if (destination->isWaitingForUser()) {
        // While the destination waits for the user, the step never times out.
        armTimeout(kUserPollInterval);
        return;
    }
    // For example, a 30 s limit with progress 12 s ago rearms for the remaining 18 s.
    const double waited = platform::RunLoop::main().now() - destination->lastProgress();
    if (waited < limit) {
        armTimeout(limit - waited);
        return;
    }
    platform::log(
        platform::stringWithFormat("Sharing: no answer from %s, counted as failed", steps()[current_].title));
    // Abandoning clears the destination's handlers, so a late answer cannot count this step twice.
    destination->abandon();
    answer(current_, kError);
}

} // namespace scribora
