/*
 * Hands out fixed-size byte buffers filled by the caller's callback, reusing idle ones before
 * allocating. The idle list lives in a separately shared block. A buffer's deleter holds that
 * block only weakly, so it returns the buffer while the pool lives and simply frees it afterwards.
 */
#include "editor/SnapshotBufferPool.h"

#include "platform/foundation/Log.h"

#include <map>
#include <new>

namespace scribora {

SnapshotBufferPool::SnapshotBufferPool(std::size_t bufferSize, std::size_t keep)
    : bufferSize_(bufferSize), shared_(std::make_shared<Shared>()) {
    shared_->keep = keep;
}

std::shared_ptr<SnapshotBufferPool> SnapshotBufferPool::forSize(std::size_t bufferSize) {
    static std::mutex mutex;
    static std::map<std::size_t, std::weak_ptr<SnapshotBufferPool>> pools;
    std::lock_guard lock(mutex);
    // operator[] makes an empty slot for a new size, and a slot whose pool has died locks to null
    // and is refilled, so under the mutex there is at most one live pool per size.
    auto& slot = pools[bufferSize];
    auto pool = slot.lock();
    if (!pool) {
        pool = std::make_shared<SnapshotBufferPool>(bufferSize);
        slot = pool;
    }
    return pool;
}

SnapshotPixels SnapshotBufferPool::acquire(const std::function<bool(std::uint8_t*, std::size_t)>& fill) {
    std::unique_ptr<std::vector<std::uint8_t>> buffer;
    {
        std::lock_guard lock(shared_->mutex);
        if (!shared_->idle.empty()) {
            buffer = std::move(shared_->idle.back());
            shared_->idle.pop_back();
        }
    }
    if (!buffer) {
        try {
            buffer = std::make_unique<std::vector<std::uint8_t>>(bufferSize_);
        } catch (const std::bad_alloc&) {
            platform::log("PaintLayer: no memory for a read-back");
            return nullptr;
        }
    }
    if (!fill(buffer->data(), buffer->size())) {
        std::lock_guard lock(shared_->mutex);
        // A failed fill still recycles the buffer, but no more than keep are held idle; any extra
        // is freed when buffer leaves scope.
        if (shared_->idle.size() < shared_->keep) {
            shared_->idle.push_back(std::move(buffer));
        }
        return nullptr;
    }
    // The pool may be gone by the time the last holder lets go.
    std::weak_ptr<Shared> pool = shared_;
    return SnapshotPixels(buffer.release(), [pool](const std::vector<std::uint8_t>* released) {
        // Retaking ownership frees the vector whenever it is not pushed back, including when the
        // pool block is already gone.
        std::unique_ptr<std::vector<std::uint8_t>> owned(const_cast<std::vector<std::uint8_t>*>(released));
        if (auto shared = pool.lock()) {
            std::lock_guard lock(shared->mutex);
            if (shared->idle.size() < shared->keep) {
                shared->idle.push_back(std::move(owned));
            }
        }
    });
}

std::size_t SnapshotBufferPool::idleCount() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->idle.size();
}

} // namespace scribora
