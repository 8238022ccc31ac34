/*
 * Hands out page-rounded private anonymous mappings as move-only Blocks, and keeps recently given
 * back ones (newest last) under one mutex for reuse at exactly the same size. take looks for a
 * kept block of that size before mapping a new one. A Block's destructor or move assignment calls
 * giveBack, which passes the mapping to keep. keep appends it and unmaps the oldest entries while
 * the kept total exceeds kKeptBytes. munmap is called with the mutex released.
 */
#include "platform/foundation/LargeBlocks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <utility>

namespace platform {

namespace {

// Rounds up to whole pages: with 4096-byte pages, 5000 becomes 8192 and 8192 stays 8192.
std::size_t roundedToPages(std::size_t bytes) {
    const auto page = std::size_t(::sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

void* mapBlock(std::size_t size, LargeBlocks::Use use) {
    // MAP_POPULATE has the kernel fault in every page when mapping, which pays off only when the
    // taker writes the whole block.
    const int populate = use == LargeBlocks::Use::whole ? MAP_POPULATE : 0;
    return ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | populate, -1, 0);
}

void unmap(std::uint8_t* data, std::size_t size) {
    ::munmap(data, size);
}

} // namespace

LargeBlocks::Block::~Block() {
    giveBack();
}

// Leaves the source empty, so its destructor gives nothing back and the mapping keeps a single
// owner.
LargeBlocks::Block::Block(Block&& other) noexcept
    : pool_(std::exchange(other.pool_, nullptr)), data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)) {}

LargeBlocks::Block& LargeBlocks::Block::operator=(Block&& other) noexcept {
    if (this != &other) {
        // The block held until now is given back first; overwriting the fields without this would
        // lose its mapping.
        giveBack();
        pool_ = std::exchange(other.pool_, nullptr);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void LargeBlocks::Block::giveBack() {
    // An empty or moved-from block has no pool to return to.
    if (data_) {
        pool_->keep(data_, size_);
    }
    pool_ = nullptr;
    data_ = nullptr;
    size_ = 0;
}

LargeBlocks& LargeBlocks::shared() {
    // Never destroyed: blocks may be given back from workers during exit.
    static auto* pool = new LargeBlocks();
    return *pool;
}

LargeBlocks::~LargeBlocks() {
    releaseKept();
}

LargeBlocks::Block LargeBlocks::take(std::size_t bytes, Use use) {
    // A request of 0 bytes still gets one page, and rounding first lets requests of different byte
    // counts on the same pages share kept blocks.
    const std::size_t size = roundedToPages(bytes == 0 ? 1 : bytes);
    {
        std::lock_guard lock(mutex_);
        // The last given back first: its pages are the likeliest still in the caches.
        for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
            // Only an exact size match is reused, never a larger block.
            if (it->size == size) {
                auto* data = it->data;
                keptBytes_ -= size;
                // std::next(it).base() is the forward iterator to the element that it points at.
                kept_.erase(std::next(it).base());
                return Block(this, data, size);
            }
        }
    }
    void* data = mapBlock(size, use);
    if (data == MAP_FAILED) {
        // Kept blocks of other sizes may be what stands in the way.
        releaseKept();
        // Tried once more; a second failure returns an empty Block, which tests false.
        data = mapBlock(size, use);
        if (data == MAP_FAILED) {
            return Block();
        }
    }
    return Block(this, static_cast<std::uint8_t*>(data), size);
}

void LargeBlocks::reserve(std::size_t bytes, std::size_t count) {
    const std::size_t size = roundedToPages(bytes == 0 ? 1 : bytes);
    // At most as many as the bound holds: with 128 MiB and 40 MiB blocks, 3.
    count = std::min(count, kKeptBytes / size);
    std::vector<Block> taken;
    taken.reserve(count);
    while (taken.size() < count) {
        // take hands out kept blocks first, so ones already kept count toward count and only the
        // rest are newly mapped.
        auto block = take(size);
        if (!block)
            break;
        taken.push_back(std::move(block));
    }
    // Given back as `taken` goes: all kept.
}

void LargeBlocks::keep(std::uint8_t* data, std::size_t size) {
    std::vector<Kept> dropped;
    try {
        std::lock_guard lock(mutex_);
        // Pushed at the back, so the back is the newest and take scans from there.
        kept_.push_back({data, size});
        keptBytes_ += size;
        // The oldest goes; a block larger than the limit is not kept at all.
        while (keptBytes_ > kKeptBytes) {
            dropped.push_back(kept_.front());
            keptBytes_ -= kept_.front().size;
            kept_.erase(kept_.begin());
        }
    } catch (const std::bad_alloc&) { // no room to note it: not kept
        unmap(data, size);
    }
    for (const auto& block : dropped) {
        unmap(block.data, block.size);
    }
}

void LargeBlocks::releaseKept() {
    std::vector<Kept> released;
    {
        std::lock_guard lock(mutex_);
        // Swapping empties the list under the lock; the unmapping then runs without holding it.
        released.swap(kept_);
        keptBytes_ = 0;
    }
    for (const auto& block : released) {
        unmap(block.data, block.size);
    }
}

std::size_t LargeBlocks::keptBytes() const {
    std::lock_guard lock(mutex_);
    return keptBytes_;
}

} // namespace platform
