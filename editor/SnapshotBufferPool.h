#pragma once
// Recycled read-back buffers for a painting surface. A drawable of 1536 ×
// 1920 is 12 MB; allocating that afresh for every snapshot costs page faults
// and zeroing on the main thread that are several times the read itself. A
// buffer handed out comes back to the pool when its last holder (the surface
// or the background writer, on any thread) lets go. Surfaces of one size
// share a pool, so a page turned in takes up the buffers of the page turned
// out instead of allocating its own.

#include "editor/SnapshotWriter.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace scribora {

class SnapshotBufferPool {
public:
    explicit SnapshotBufferPool(std::size_t bufferSize, std::size_t keep = 2);
    // The pool for buffers of that size while anyone holds it; a new one otherwise.
    static std::shared_ptr<SnapshotBufferPool> forSize(std::size_t bufferSize);
    SnapshotBufferPool(const SnapshotBufferPool&) = delete;
    SnapshotBufferPool& operator=(const SnapshotBufferPool&) = delete;

    // A buffer of the pool's size filled by `fill`; null when fill fails or
    // memory runs out.
    SnapshotPixels acquire(const std::function<bool(std::uint8_t* data, std::size_t length)>& fill);

    std::size_t idleCount() const;

private:
    struct Shared {
        std::mutex mutex;
        std::vector<std::unique_ptr<std::vector<std::uint8_t>>> idle;
        std::size_t keep;
    };

    std::size_t bufferSize_;
    std::shared_ptr<Shared> shared_;
};

} // namespace scribora
