#pragma once
// A best-effort "is the network there" monitor: the network counts as
// available while some interface other than loopback is up and has an
// address. Checked again on a repeating timer of the main run loop, with a
// handler for changes. It cannot tell whether a particular server answers.

#include "platform/foundation/RunLoop.h"

#include <functional>
#include <memory>

namespace platform {

class Reachability : public std::enable_shared_from_this<Reachability> {
public:
    using Probe = std::function<bool()>;

    // `probe` answers whether the network is up; the default looks at the
    // system's interfaces.
    static std::shared_ptr<Reachability> create(Probe probe = interfacesAreUp);
    ~Reachability();

    // Starts checking every `interval` seconds; the handler runs on the main
    // run loop with the new availability when it changes.
    void startNotifier(double interval = 5.0, std::function<void(bool)> changed = {});
    void stopNotifier();

    // The availability as last checked (checked now when not started).
    bool isReachable();

    static bool interfacesAreUp();

private:
    explicit Reachability(Probe probe);
    void check();

    Probe probe_;
    bool reachable_ = false;
    bool started_ = false;
    RunLoop::TimerId timer_ = RunLoop::kNoTimer;
    std::function<void(bool)> changed_;
};

} // namespace platform
