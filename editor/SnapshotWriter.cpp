/*
 * Puts each snapshot in a shared waiting list and posts one task for it on a serial background
 * queue. A task writes only if its snapshot is still at the front of that list, so one pushed out
 * by the kMaxWaiting cap is skipped and reported as not written.
 */
#include "editor/SnapshotWriter.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"

#include <deque>
#include <mutex>

namespace scribora {

struct SnapshotWriter::Snapshot {
    SnapshotPixels pixels; // none once dropped
    std::string path;
    Completion completion;
};

// The snapshots queued and not yet taken by the queue, oldest first.
struct SnapshotWriter::Waiting {
    std::mutex mutex;
    std::deque<std::shared_ptr<Snapshot>> snapshots;
};

SnapshotWriter::SnapshotWriter()
    : waiting_(std::make_shared<Waiting>()),
      queue_("PaintLayer snapshots", platform::QueuePriority::Background) {}

void SnapshotWriter::write(SnapshotPixels pixels, std::string path, Completion completion) {
    auto snapshot =
        std::make_shared<Snapshot>(Snapshot{std::move(pixels), std::move(path), std::move(completion)});
    {
        std::lock_guard lock(waiting_->mutex);
        waiting_->snapshots.push_back(snapshot);
        // Resetting the pixels frees the dropped snapshot's buffer now, although its queued task
        // still holds the Snapshot itself.
        if (waiting_->snapshots.size() > kMaxWaiting) {
            waiting_->snapshots.front()->pixels.reset();
            waiting_->snapshots.pop_front();
        }
    }
    queue_.async([snapshot, waiting = waiting_] {
        SnapshotPixels pixels;
        bool dropped = true;
        {
            std::lock_guard lock(waiting->mutex);
            // Tasks run in the order queued and each pops only its own snapshot from the front, so
            // a snapshot that is not at the front was dropped.
            if (!waiting->snapshots.empty() && waiting->snapshots.front() == snapshot) {
                waiting->snapshots.pop_front();
                pixels = std::move(snapshot->pixels);
                dropped = false;
            }
        }
        std::string error = dropped ? "too many snapshots were waiting" : "";
        const bool written = pixels && platform::writeScratchFile(snapshot->path, *pixels, &error);
        if (!written) {
            platform::log("PaintLayer: snapshot not written to " + snapshot->path + ": " + error);
        }
        // Lets go of the writer's hold on the pixels before the completion is posted, so a waiting
        // completion never keeps a drawable's bytes alive.
        pixels.reset();
        // The completion may hold the surface; it must end on the main thread,
        // so it is moved there rather than copied.
        platform::Dispatch::mainQueue().async(
            [completion = std::move(snapshot->completion), written]() { completion(written); });
    });
}

} // namespace scribora
