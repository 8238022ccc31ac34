#pragma once
// One call's work spread over a few threads of its own: `work` runs on the
// calling thread and on `helpers` more, and the call returns once every one
// of them has returned. The work takes its items from a shared counter, so
// the threads end together. For a task that is already off the main thread
// (on the pool or a waiting thread): the helpers are not pool threads, so
// the task never waits on the pool it runs on; they end with the call, so
// they quit as the task that started them does. Bound: the caller chooses
// `helpers`, at most one a core.

#include <cstddef>
#include <functional>

namespace platform {

void runWithHelpers(std::size_t helpers, const std::function<void()>& work);

} // namespace platform
