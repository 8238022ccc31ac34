#pragma once
// Memory of page-image size (megabytes) for work that repeats page after
// page, such as an export: each page's drawing read into an image, its
// planes split apart and compressed. From the heap, such blocks end up
// between the small allocations made around them and cannot all be reused,
// so the process grows page by page; from a fresh mapping each, every page
// pays the page faults of touching it again, which cost more than the work.
// Here each block is a mapping of its own, and the last ones given back are
// kept for the next page (a block of the same size is reused) up to a bound
// in bytes, so that a page of scale 1 keeps several and one of scale 2 a few;
// the others go back to the system at once. Any thread.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {

class LargeBlocks {
public:
    // A block taken from the pool, given back when destroyed.
    class Block {
    public:
        Block() = default;
        ~Block();
        Block(Block&& other) noexcept;
        Block& operator=(Block&& other) noexcept;
        Block(const Block&) = delete;
        Block& operator=(const Block&) = delete;

        std::uint8_t* data() const { return data_; }
        std::size_t size() const { return size_; }
        explicit operator bool() const { return data_ != nullptr; }

    private:
        friend class LargeBlocks;
        Block(LargeBlocks* pool, std::uint8_t* data, std::size_t size)
            : pool_(pool), data_(data), size_(size) {}
        void giveBack();

        LargeBlocks* pool_ = nullptr;
        std::uint8_t* data_ = nullptr;
        std::size_t size_ = 0;
    };

    // Bytes of given back blocks kept at most: what the pages of an export
    // in flight at once take and give back (see PdfContext), with the pages
    // read ahead, so that a run maps its blocks within its first pages only.
    static constexpr std::size_t kKeptBytes = std::size_t(128) << 20;

    static LargeBlocks& shared();

    // How much of a new block its taker writes: all of it (its pages are
    // mapped at once, far cheaper than a fault each) or only a part (only
    // the pages written become resident).
    enum class Use { whole, part };

    // A block of at least `bytes`, its contents undefined; an empty block
    // when the system has no memory for it.
    Block take(std::size_t bytes, Use use = Use::whole);
    // Maps what is missing for `count` blocks of `bytes` to be kept (within
    // the bound), so that work about to take that many has them all at once.
    void reserve(std::size_t bytes, std::size_t count);
    // Gives the kept blocks back to the system (a run has ended).
    void releaseKept();
    std::size_t keptBytes() const;

    LargeBlocks() = default;
    ~LargeBlocks();
    LargeBlocks(const LargeBlocks&) = delete;
    LargeBlocks& operator=(const LargeBlocks&) = delete;

private:
    struct Kept {
        std::uint8_t* data;
        std::size_t size;
    };
    void keep(std::uint8_t* data, std::size_t size);

    mutable std::mutex mutex_;
    std::vector<Kept> kept_; // oldest first
    std::size_t keptBytes_ = 0;
};

} // namespace platform
