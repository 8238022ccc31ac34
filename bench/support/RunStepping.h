#pragma once
// Steps a sharing run to its end as the application's run loop does: the
// work a page hands to workers goes on while the next page is drawn. (The
// tests' clock waits for all background work after every step, which would
// serialise the two.) The run waits for its workers before it finishes.

#include "platform/foundation/Dispatch.h"
#include "sharing/ProcessingManager.h"
#include "tests/support/TestEnvironment.h"

namespace bench_support {

inline void finishRunAsTheApplication(testing_support::TestEnvironment& env,
                                      const scribora::ProcessingManager& renderer) {
    testing_support::TestEnvironment::setIdleWaiter([] { return false; });
    while (renderer.isPreparingNote()) {
        env.advance(scribora::ProcessingManager::kStepDelay);
    }
    testing_support::TestEnvironment::setIdleWaiter([] { return platform::Dispatch::waitUntilIdle(); });
}

} // namespace bench_support
