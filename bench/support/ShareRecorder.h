#pragma once
// Stands for the sharing panel in the renderer benchmarks: keeps the last
// item a run hands over.

#include "sharing/ShareItem.h"

#include <memory>

namespace bench_support {

struct ShareRecorder {
    void finishPreparing(const std::shared_ptr<scribora::ShareItem>& item) { last = item; }
    std::shared_ptr<scribora::ShareItem> last;
};

} // namespace bench_support
