#pragma once
// Writes a painting surface's snapshots in the background, one at a time and
// in the order queued, so that their completions arrive in that order too.
// The pixels are read on the main thread when the snapshot is queued and are
// shared, not copied: the writer only holds them until the file is written.

#include "platform/foundation/Dispatch.h"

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

    SnapshotWriter();
    SnapshotWriter(const SnapshotWriter&) = delete;
    SnapshotWriter& operator=(const SnapshotWriter&) = delete;

    // Writes the bytes atomically to the path on a background queue, then
    // runs the completion on the main queue. A failure is logged.
    void write(SnapshotPixels pixels, std::string path, Completion completion);

private:
    platform::SerialQueue queue_;
};

} // namespace scribora
