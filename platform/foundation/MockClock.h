#pragma once
// A clock that moves only when told to; the test environment advances it.

#include "platform/foundation/RunLoop.h"

#include <atomic>

namespace platform {

class MockClock final : public Clock {
public:
    double now() const override { return now_.load(); }
    void set(double seconds) { now_.store(seconds); }

private:
    std::atomic<double> now_{1000.0};
};

} // namespace platform
