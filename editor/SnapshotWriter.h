#pragma once
// Writes a painting surface's snapshots in the background, one at a time and
// in the order queued, so that their completions arrive in that order too.
// The pixels are read on the main thread when the snapshot is queued and are
// shared, not copied: the writer only holds them until the file is written.
//
// Each waiting snapshot holds a whole drawable (12 MB at 1536 × 1920), so at
// most kMaxWaiting wait while one is written. Past that the oldest waiting
// one is dropped: its pixels are let go at once, and in its turn its
// completion says it was not written (undo stops there).

#include "platform/foundation/Dispatch.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace scribora {

using SnapshotPixels = std::shared_ptr<const std::vector<std::uint8_t>>;

class SnapshotWriter {
public:
    // Called on the main thread with whether the file was written.
    using Completion = std::function<void(bool written)>;

    static constexpr std::size_t kMaxWaiting = 4;

    SnapshotWriter();
    SnapshotWriter(const SnapshotWriter&) = delete;
    SnapshotWriter& operator=(const SnapshotWriter&) = delete;

    // Writes the bytes whole to the path on a background queue, then runs the
    // completion on the main queue. A failure is logged. Never flushed:
    // snapshots are thrown away at every start.
    void write(SnapshotPixels pixels, std::string path, Completion completion);

private:
    struct Snapshot;
    struct Waiting;

    std::shared_ptr<Waiting> waiting_;
    platform::SerialQueue queue_;
};

} // namespace scribora
