#pragma once
// Atomic file writes (writeFileAtomically) on a serial queue of their own,
// so that the interface thread never waits for the disk. A write asked for
// while an earlier one to the same file still waits takes its place: many
// changes in a row cost one write, and the file always ends with the latest.
// Writes to one file keep their order. Queued writes finish at quit, as all
// queue work does (the quit waits for the queues, the pool drains at exit).

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Dispatch.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class QueuedFileWriter {
public:
    // Makes the file's bytes on the queue, from a copy the caller took; none
    // writes nothing.
    using Contents = std::function<std::optional<std::vector<std::uint8_t>>()>;
    // Told on the queue whether the file was written (not called for a
    // write a newer one replaced).
    using Done = std::function<void(bool written)>;

    explicit QueuedFileWriter(std::string label, FileAccess access = FileAccess::Default);
    // Writes already queued still run.
    ~QueuedFileWriter();
    QueuedFileWriter(const QueuedFileWriter&) = delete;
    QueuedFileWriter& operator=(const QueuedFileWriter&) = delete;

    void write(const std::string& path, Contents contents, Done done = {});
    // Blocks until every write queued so far has ended. For tests and
    // tools, never the interface thread.
    void waitUntilEnded();

private:
    struct Waiting;

    FileAccess access_;
    std::shared_ptr<Waiting> waiting_;
    SerialQueue queue_;
};

} // namespace platform
