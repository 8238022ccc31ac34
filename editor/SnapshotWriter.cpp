#include "editor/SnapshotWriter.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"

namespace scribora {

SnapshotWriter::SnapshotWriter() : queue_("PaintLayer snapshots", platform::QueuePriority::Background) {}

void SnapshotWriter::write(SnapshotPixels pixels, std::string path, Completion completion) {
    queue_.async(
        [pixels = std::move(pixels), path = std::move(path), completion = std::move(completion)]() mutable {
            std::string error;
            const bool written = pixels && platform::writeFileAtomically(path, *pixels, &error);
            if (!written) {
                platform::log("PaintLayer: snapshot not written to " + path + ": " + error);
            }
            pixels.reset();
            // The completion may hold the surface; it must end on the main thread,
            // so it is moved there rather than copied.
            platform::Dispatch::mainQueue().async(
                [completion = std::move(completion), written]() { completion(written); });
        });
}

} // namespace scribora
