#pragma once
// Splits main-thread pixel work into bands that idle threads of the dispatch
// pool help with: work(i) runs once for each i below count, on the calling
// thread or on a pool thread that starts while bands are left, and
// runParallelBands returns when all have run. The caller takes bands itself
// from the start, so a busy pool only means the caller does them all; it
// never waits for a helper that has not started.

#include <cstddef>
#include <functional>

namespace scribora {

void runParallelBands(std::size_t count, std::size_t helpers, const std::function<void(std::size_t)>& work);

} // namespace scribora
