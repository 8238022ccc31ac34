#pragma once
// Whole-file reads and atomic writes: the bytes go to a temporary file in the
// same folder, are flushed to disk, and the temporary file is renamed over the
// target, so a crash or a full disk leaves the former file whole. The folder
// is flushed after the rename, so the new file also outlives a power cut.
// Files thrown away at start or after use (undo snapshots, temporary files,
// caches) are written the same way but never flushed: a flush would only make
// the user wait on a slow disk for bytes nobody reads after a power cut.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Permission bits of a new file; secrets ask for owner-only.
enum class FileAccess { Default, OwnerOnly };
// Whether a write reaches the disk before it is renamed into place.
enum class Durability { Flushed, Unflushed };

// Returns false and describes the failure in `error` (when given).
bool writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                         std::string* error = nullptr, FileAccess access = FileAccess::Default);
// A whole file that is thrown away at start or after use: renamed into place
// whole, never flushed.
bool writeScratchFile(const std::string& path, std::span<const std::uint8_t> bytes,
                      std::string* error = nullptr);
// A file written in pieces the same way: into a fresh temporary file beside
// the path, flushed and renamed at commit, so only a whole file ever appears
// under the final name. A write that fails makes the writer fail for good;
// an uncommitted writer removes its temporary file when it goes away.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::string& path, FileAccess access = FileAccess::Default,
                              Durability durability = Durability::Flushed);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // The temporary file is open and every write so far succeeded.
    bool isValid() const { return fd_ >= 0; }
    bool write(std::span<const std::uint8_t> bytes);
    // Writes `length` bytes of the open file `from`, read from `offset`,
    // copied within the system where it can.
    bool writeFrom(int from, std::uint64_t offset, std::uint64_t length);
    // Starts sending these bytes of the file to the disk without waiting
    // for them, so that commit has less left to flush.
    void sendToDisk(std::uint64_t offset, std::uint64_t length);
    // Puts the file in place under its path, or under `path` (in the same
    // folder); false, with the temporary file removed, when it cannot.
    bool commit();
    bool commit(const std::string& path);
    void discard();
    // What failed, once something did.
    const std::string& error() const { return error_; }

private:
    bool fail(const std::string& what);

    std::string path_;
    Durability durability_;
    std::string temporary_;
    int fd_ = -1;
    std::string error_;
};

// The file's bytes, or none when it cannot be read.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path, std::string* error = nullptr);

} // namespace platform
