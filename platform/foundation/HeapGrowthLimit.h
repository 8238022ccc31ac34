#pragma once
// Keeps work that runs page after page (an export) from growing the process
// with the page count. The heap keeps freed blocks for reuse, but blocks
// that the small ones each page leaves behind have split cannot serve the
// next page's images, so without a limit the resident size creeps up page
// by page. After each page, check() looks at the resident size; once it
// stands more than the allowed bytes above where it started, the heap's free
// memory is handed back to the system (a costly call, so made only then).

#include <cstddef>

namespace platform {

class HeapGrowthLimit {
public:
    // Measured from the resident size now.
    explicit HeapGrowthLimit(std::size_t allowedBytes);
    void check();

private:
    std::size_t allowed_;
    std::size_t base_;
};

} // namespace platform
