/*
 * Replaces files atomically: a writer opens a uniquely named temporary file beside the target with
 * O_EXCL and fills it by write or copy_file_range. At commit it optionally fsyncs, then closes,
 * renames over the target and flushes the folder. Any failure records the errno text and unlinks
 * the temporary file, leaving the writer unusable.
 */
#include "platform/foundation/AtomicFile.h"

#include "platform/foundation/FileFlush.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Builds "what: errno text", so it must run before anything else changes errno; it always returns
// false so callers can return its result.
bool fail(std::string* error, const std::string& what) {
    if (error) {
        *error = what + ": " + std::strerror(errno);
    }
    return false;
}

std::string temporaryPathFor(const std::string& path) {
    // One generator per thread, seeded once from random_device, so concurrent writers need no
    // lock.
    thread_local std::mt19937_64 random{std::random_device{}()};
    // The process id is mixed in, so a forked child never repeats the names
    // its parent's generator gives.
    const auto value = random() ^ (static_cast<unsigned long long>(::getpid()) << 40);
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".tmp-%016llx", static_cast<unsigned long long>(value));
    return path + suffix;
}

// Creates a fresh temporary file beside the path; a name left behind by an
// interrupted write is never reused, another is tried instead.
int createTemporaryFor(const std::string& path, std::string& temporary, FileAccess access) {
    const mode_t mode = access == FileAccess::OwnerOnly ? 0600 : 0644;
    // With O_EXCL the open fails with EEXIST if the name exists, and only that error retries; any
    // other failure returns -1 at once with errno set. After sixteen collisions it returns -1.
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = temporaryPathFor(path);
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// The rename lives in the folder's own entries: until they reach the disk a
// power cut may bring back the former file, or none at all.
bool syncFolderOf(const std::string& path, std::string* error) {
    return flushFolder(std::filesystem::path(path).parent_path().string(), error);
}

// A failed write or commit has already discarded the temporary file, so only its message is left
// to copy.
bool writeWhole(AtomicFileWriter& writer, std::span<const std::uint8_t> bytes, std::string* error) {
    if (writer.write(bytes) && writer.commit()) {
        return true;
    }
    if (error) {
        *error = writer.error();
    }
    return false;
}

} // namespace

bool writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error,
                         FileAccess access) {
    AtomicFileWriter writer(path, access);
    return writeWhole(writer, bytes, error);
}

bool writeScratchFile(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error) {
    AtomicFileWriter writer(path, FileAccess::Default, Durability::Unflushed);
    return writeWhole(writer, bytes, error);
}

AtomicFileWriter::AtomicFileWriter(const std::string& path, FileAccess access, Durability durability)
    : path_(path), durability_(durability) {
    fd_ = createTemporaryFor(path, temporary_, access);
    if (fd_ < 0) {
        platform::fail(&error_, "cannot create " + temporary_);
    }
}

AtomicFileWriter::~AtomicFileWriter() {
    discard();
}

bool AtomicFileWriter::fail(const std::string& what) {
    platform::fail(&error_, what);
    discard();
    return false;
}

bool AtomicFileWriter::write(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) {
        return false;
    }
    std::size_t written = 0;
    // write may take fewer bytes than asked; the loop resumes where it stopped, and EINTR retries
    // without advancing.
    while (written < bytes.size()) {
        ssize_t n = ::write(fd_, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail("cannot write " + temporary_);
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

bool AtomicFileWriter::writeFrom(int from, std::uint64_t start, std::uint64_t length) {
    if (fd_ < 0) {
        return false;
    }
    const std::uint64_t end = start + length;
    // copy_file_range advances offset itself, so after the fast loop offset marks where the
    // fallback resumes, whether it broke at the start or partway through.
    auto offset = loff_t(start);
    while (std::uint64_t(offset) < end) {
        const ssize_t n =
            ::copy_file_range(from, &offset, fd_, nullptr, std::size_t(end - std::uint64_t(offset)), 0);
        // A zero return (the source ended early) falls through to the failure below.
        if (n > 0) {
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Not between these files (another file system, an older system):
        // through memory instead.
        if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
            break;
        }
        return fail("cannot copy into " + temporary_);
    }
    // The fallback reads 256 KiB at a time with pread, which leaves the source's file position
    // untouched.
    std::vector<std::uint8_t> piece(256 * 1024);
    while (std::uint64_t(offset) < end) {
        const ssize_t n =
            ::pread(from, piece.data(),
                    std::size_t(std::min<std::uint64_t>(piece.size(), end - std::uint64_t(offset))), offset);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0 || !write(std::span(piece.data(), std::size_t(n)))) {
            // A failed write has already reported and discarded; only a failed read, or a read of
            // zero bytes before the end, needs a message here.
            return fd_ >= 0 ? fail("cannot read what is copied into " + temporary_) : false;
        }
        offset += n;
    }
    return true;
}

void AtomicFileWriter::sendToDisk(std::uint64_t offset, std::uint64_t length) {
    // Only a hint: what it does not send, commit flushes.
    if (fd_ >= 0) {
        ::sync_file_range(fd_, off64_t(offset), off64_t(length), SYNC_FILE_RANGE_WRITE);
    }
}

bool AtomicFileWriter::commit() {
    return commit(path_);
}

bool AtomicFileWriter::commit(const std::string& path) {
    if (fd_ < 0) {
        return false;
    }
    // fsync before the rename, so the renamed file holds its bytes after a power cut; scratch
    // writers skip it.
    if (durability_ == Durability::Flushed && ::fsync(fd_) != 0) {
        return fail("cannot flush " + temporary_);
    }
    // fd_ is cleared before close, so a failing close does not make discard close the descriptor a
    // second time.
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) {
        return fail("cannot close " + temporary_);
    }
    if (::rename(temporary_.c_str(), path.c_str()) != 0) {
        return fail("cannot replace " + path);
    }
    temporary_.clear();
    // After the rename the new file is in place even if the folder flush fails; false then only
    // reports that its survival of a power cut is not assured.
    return durability_ == Durability::Unflushed || syncFolderOf(path, &error_);
}

void AtomicFileWriter::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = -1;
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        fail(error, "cannot open " + path);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    for (;;) {
        std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
        bytes.insert(bytes.end(), buffer, buffer + n);
        // A short read means end of file or an error, and ferror below tells them apart; an empty
        // file gives an empty vector, not none.
        if (n < sizeof buffer) {
            break;
        }
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        fail(error, "cannot read " + path);
        return std::nullopt;
    }
    return bytes;
}

} // namespace platform
