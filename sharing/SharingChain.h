#pragma once
// One sharing run's walk through the destinations, in their fixed order:
// e-mail, photo album, file sharing, file host, note service. An unticked
// destination is skipped; every ticked one gets the item once, after the one
// before it has answered, whatever that answer was. Each answer shows its
// message ("Sharing to %@ completed successfully" / "failed"; a cancelled
// mail shows none) and a success logs the step's analytics event.
//
// A destination that does not answer within its answer timeout (counted
// while it is not waiting for the user) is abandoned and counted as failed,
// so a run always reaches its end, where `finished` runs once.

#include "platform/foundation/RunLoop.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace scribora {

class ShareItem;
class SharingDestination;

class SharingChain : public std::enable_shared_from_this<SharingChain> {
public:
    static constexpr int kStepCount = 5;
    static constexpr const char* kDoneMessage = "Sharing to %s completed successfully";
    static constexpr const char* kFailedMessage = "Sharing to %s failed";

    struct Step {
        const char* title;          // row title, and the name in the messages
        const char* analyticsEvent; // logged on success
    };
    static const std::array<Step, kStepCount>& steps();

    using Destinations = std::array<std::shared_ptr<SharingDestination>, kStepCount>;
    using Flags = std::array<bool, kStepCount>;

    static std::shared_ptr<SharingChain> create(Destinations destinations);

    // Starts the run; `finished` runs once when the last step has answered.
    void start(std::shared_ptr<ShareItem> item, Flags flags, std::function<void()> finished);
    bool isRunning() const { return running_; }
    // The step waiting for its answer, or -1.
    int currentStep() const { return running_ ? current_ : -1; }

private:
    explicit SharingChain(Destinations destinations) : destinations_(std::move(destinations)) {}

    void runStep(int index);
    void answer(int index, int outcome);
    void armTimeout(double delay);
    void checkTimeout();

    Destinations destinations_;
    std::shared_ptr<ShareItem> item_;
    Flags flags_{};
    std::function<void()> finished_;
    bool running_ = false;
    int current_ = 0;
    std::uint64_t generation_ = 0;
    platform::RunLoop::TimerId timeout_ = platform::RunLoop::kNoTimer;
};

} // namespace scribora
