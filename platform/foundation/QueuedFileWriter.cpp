/*
 * Merges writes to the same path in a shared map. write stores the latest contents in the path's
 * slot and queues a task only when it created the slot, and that task writes whatever the slot
 * holds when it runs. The map is shared through a shared_ptr, so tasks still queued keep it alive
 * after the writer is destroyed.
 */
#include "platform/foundation/QueuedFileWriter.h"

#include "platform/foundation/Log.h"

#include <future>
#include <map>
#include <mutex>

namespace platform {

struct QueuedFileWriter::Waiting {
    struct Write {
        Contents contents;
        Done done;
    };
    std::mutex mutex;
    // By path: the write still waiting for its turn, which a newer one replaces.
    std::map<std::string, Write> writes;
};

QueuedFileWriter::QueuedFileWriter(std::string label, FileAccess access)
    : access_(access), waiting_(std::make_shared<Waiting>()), queue_(std::move(label)) {}

QueuedFileWriter::~QueuedFileWriter() = default;

void QueuedFileWriter::write(const std::string& path, Contents contents, Done done) {
    {
        std::lock_guard lock(waiting_->mutex);
        // For example, three writes to one path before its task runs: one task, the third contents
        // written, and the first two done callbacks never called.
        auto [slot, added] = waiting_->writes.try_emplace(path);
        slot->second = {std::move(contents), std::move(done)};
        if (!added) {
            return; // its turn is queued already
        }
    }
    queue_.async([waiting = waiting_, path, access = access_] {
        Waiting::Write write;
        {
            std::lock_guard lock(waiting->mutex);
            auto slot = waiting->writes.find(path);
            if (slot == waiting->writes.end()) {
                return;
            }
            write = std::move(slot->second);
            // The slot is removed before the disk write, so a write asked for meanwhile queues a
            // new task, which the serial queue runs after this one.
            waiting->writes.erase(slot);
        }
        // No Contents function, or one giving none, writes nothing, logs nothing and reports
        // false.
        const auto bytes = write.contents ? write.contents() : std::nullopt;
        std::string error;
        const bool written = bytes && writeFileAtomically(path, *bytes, &error, access);
        if (bytes && !written) {
            log("Can't write " + path + ": " + error);
        }
        if (write.done) {
            write.done(written);
        }
    });
}

void QueuedFileWriter::waitUntilEnded() {
    std::promise<void> ended;
    // The serial queue runs this after every task queued before it. The promise lives on this
    // stack, and the wait below keeps it there until the task has set it.
    queue_.async([&ended] { ended.set_value(); });
    ended.get_future().wait();
}

} // namespace platform
