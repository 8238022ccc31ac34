/*
 * Builds a zip archive in two phases. The add calls only check each name and queue an entry. close
 * then deflates the queued files in parallel, hands libzip their finished deflated bytes through a
 * custom source, and lets libzip write the file. Entries come as bytes, as a disk path read at
 * close time, or as a PreparedFile that prepareFile already deflated on the caller's thread. Impl
 * keeps the queue in archive order and a set of names to refuse duplicates; after close, whether
 * it succeeded or not, every further call fails. deflateDirectory wraps all this to archive a
 * whole folder tree.
 */
#include "platform/archive/ZipWriter.h"

#include "platform/archive/ZipEntryName.h"
#include "platform/archive/ZipSupport.h"
#include "platform/foundation/HelperThreads.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

// Walks the folder depth first, with children sorted by file name, so the same tree always gives
// the same entry order. Each folder is listed with an empty disk path before its contents, named
// with the prefix and a trailing '/'.
void collectFiles(const fs::path& folder, const std::string& prefix, const fs::path& skip,
                  std::vector<std::pair<std::string, fs::path>>& out, std::error_code& ec) {
    std::vector<fs::directory_entry> children;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        children.push_back(*it);
    }
    if (ec) {
        return;
    }
    std::sort(children.begin(), children.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    for (const auto& child : children) {
        std::string name = prefix + child.path().filename().string();
        // symlink_status does not follow links, so a symbolic link is neither a folder nor a
        // regular file here and is left out.
        auto status = child.symlink_status(ec);
        if (ec) {
            return;
        }
        if (fs::is_directory(status)) {
            out.emplace_back(name + "/", fs::path());
            collectFiles(child.path(), name + "/", skip, out, ec);
            if (ec) {
                return;
            }
        } else if (fs::is_regular_file(status) && !fs::equivalent(child.path(), skip, ec)) {
            out.emplace_back(name, child.path());
        }
        // Cleared for each child so that an error left by fs::equivalent does not end the walk.
        ec.clear();
    }
}

} // namespace

// One file entry, deflated before the archive is written.
struct ZipDeflatedEntry {
    std::string name;
    std::vector<std::uint8_t> data; // the bytes, when given in memory
    std::string diskPath;           // else the file they are read from
    // Raw deflate output, grown in steps and trimmed to total_out at the end.
    std::vector<std::uint8_t> deflated;
    // CRC-32 and length of the uncompressed bytes. deflateEntry fills both, and they are handed to
    // libzip in the stat.
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
    // Offset into deflated for libzip's reads; reset on each open.
    std::size_t readPosition = 0;
    // Set on failure. close reports the first failing entry in archive order.
    std::string error;
    bool done = false; // deflated, or failed
    // Z_HUFFMAN_ONLY for Deflate::entropyOnly, otherwise zlib's default strategy.
    int strategy = Z_DEFAULT_STRATEGY;
};

namespace {

// Files are read 1 MiB at a time, and in-memory data is fed in pieces of the same size.
constexpr std::size_t kReadChunk = 1 << 20;

// Raw deflate (as zip stores it) and CRC of the entry's bytes.
void deflateEntry(ZipDeflatedEntry& entry) {
    z_stream stream{};
    // done is set first, so a failed entry also counts as handled and close does not deflate it
    // again.
    entry.done = true;
    // Negative window bits give raw deflate with no zlib header or trailer, which is what a zip
    // entry holds. 8 is zlib's usual memory level.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, entry.strategy) != Z_OK) {
        entry.error = entry.name + ": cannot deflate";
        return;
    }
    std::ifstream file;
    std::vector<std::uint8_t> chunk;
    if (!entry.diskPath.empty()) {
        file.open(entry.diskPath, std::ios::binary);
        if (!file) {
            deflateEnd(&stream);
            entry.error = entry.diskPath + ": cannot be read";
            return;
        }
        chunk.resize(kReadChunk);
    }
    uLong crc = crc32(0, nullptr, 0);
    std::size_t offset = 0;
    bool finished = false;
    while (!finished) {
        const std::uint8_t* input = nullptr;
        std::size_t length = 0;
        if (file.is_open()) {
            file.read(reinterpret_cast<char*>(chunk.data()), std::streamsize(chunk.size()));
            length = std::size_t(file.gcount());
            if (file.bad()) {
                deflateEnd(&stream);
                entry.error = entry.diskPath + ": cannot be read";
                return;
            }
            input = chunk.data();
            // The short read of the last chunk sets eof. A file whose size is a multiple of 1 MiB
            // ends with one extra read of 0 bytes, which still finishes the stream.
            finished = file.eof();
        } else {
            length = std::min(kReadChunk, entry.data.size() - offset);
            input = entry.data.data() + offset;
            offset += length;
            // Empty data finishes on the first pass with length 0, so the stream is still ended
            // properly.
            finished = offset == entry.data.size();
        }
        crc = crc32(crc, input, uInt(length));
        entry.size += length;
        stream.next_in = const_cast<Bytef*>(input);
        stream.avail_in = uInt(length);
        const int flush = finished ? Z_FINISH : Z_NO_FLUSH;
        int result = Z_OK;
        do {
            // Keeps at least 64 KiB free, growing by half the chunk or by 256 KiB, whichever is
            // more; a 1 MiB chunk adds 512 KiB.
            if (entry.deflated.size() - stream.total_out < 64 * 1024) {
                entry.deflated.resize(entry.deflated.size() + std::max<std::size_t>(length / 2, 256 * 1024));
            }
            stream.next_out = entry.deflated.data() + stream.total_out;
            stream.avail_out = uInt(entry.deflated.size() - stream.total_out);
            result = deflate(&stream, flush);
        } while (result == Z_OK && (stream.avail_in > 0 || flush == Z_FINISH));
        // Mid-stream, Z_BUF_ERROR only means no progress was possible and is not a failure. The
        // last chunk must end the stream.
        if (finished ? result != Z_STREAM_END : result != Z_OK && result != Z_BUF_ERROR) {
            deflateEnd(&stream);
            entry.error = entry.name + ": cannot deflate";
            return;
        }
    }
    entry.deflated.resize(stream.total_out);
    entry.crc = std::uint32_t(crc);
    deflateEnd(&stream);
    // Frees the input bytes; only deflated is needed from here on.
    entry.data = {};
}

// Deflates every entry, spread over the cores: an archive of page images
// otherwise spends most of its time in one deflate after another.
void deflateAll(std::vector<ZipDeflatedEntry*>& entries) {
    // At most one worker per entry. hardware_concurrency may report 0, hence the floor of 1.
    const std::size_t workers =
        std::min<std::size_t>(entries.size(), std::max(1u, std::thread::hardware_concurrency()));
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // Each call of work claims indices from next until they run out, so however many threads
        // run it, each entry is deflated once.
        for (std::size_t i = next++; i < entries.size(); i = next++) {
            deflateEntry(*entries[i]);
        }
    };
    // Passes one helper fewer than the worker count, and 0 when there are no entries.
    runWithHelpers(workers > 0 ? workers - 1 : 0, work);
}

// Hands libzip the entry's deflated bytes as they are: a source whose stat
// names the method, sizes and CRC is copied into the archive, not deflated again.
zip_int64_t deflatedSource(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    // state is the ZipDeflatedEntry given to zip_source_function. It must stay alive until
    // zip_close, which the shared_ptr in Impl::entries ensures.
    auto& entry = *static_cast<ZipDeflatedEntry*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        // Reset so that each open reads from the start.
        entry.readPosition = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        const std::size_t count =
            std::min<std::size_t>(std::size_t(length), entry.deflated.size() - entry.readPosition);
        std::memcpy(data, entry.deflated.data() + entry.readPosition, count);
        entry.readPosition += count;
        return zip_int64_t(count);
    }
    case ZIP_SOURCE_STAT: {
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        stat->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
        stat->size = entry.size;
        stat->comp_size = entry.deflated.size();
        stat->comp_method = ZIP_CM_DEFLATE;
        stat->crc = entry.crc;
        return sizeof(*stat);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(nullptr, data, length);
    case ZIP_SOURCE_SUPPORTS:
        // Lists the commands this callback answers; any other command reaches default and returns
        // -1.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
        return 0;
    default:
        return -1;
    }
}

// Unix modes in the entries' external attributes: without them unzip
// creates the folders and files world-writable.
constexpr zip_uint32_t kFolderMode = S_IFDIR | 0755;
constexpr zip_uint32_t kFileMode = S_IFREG | 0644;

bool setUnixMode(zip_t* archive, zip_int64_t index, zip_uint32_t mode) {
    // Unix modes go in the high 16 bits of the external attributes, hence the shift: S_IFREG |
    // 0644 is stored shifted left by 16.
    return zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, mode << 16) == 0;
}

} // namespace

struct ZipWriter::Impl {
    // Kept for writing the bare end record when no entries were added.
    std::string path;
    zip_t* archive = nullptr;
    // In archive order: a folder entry has no file behind it.
    struct Entry {
        std::string folderName;
        std::shared_ptr<ZipDeflatedEntry> file;
    };
    // Entries hold each ZipDeflatedEntry by shared_ptr, so it stays alive while libzip's source
    // still points at it.
    std::vector<Entry> entries;
    // Normal-form names already used. The folder "a/" and the file "a" are different strings, so
    // both fit.
    std::set<std::string> names;

    ~Impl() {
        if (archive) {
            zip_discard(archive);
        }
    }

    // Registers the queued entries with libzip in archive order; libzip reads the file sources
    // when the archive is closed.
    bool addToArchive(std::string& error) {
        for (auto& entry : entries) {
            if (!entry.file) {
                const zip_int64_t index = zip_dir_add(archive, entry.folderName.c_str(), ZIP_FL_ENC_UTF_8);
                if (index < 0 || !setUnixMode(archive, index, kFolderMode)) {
                    error = entry.folderName + ": " + zip_strerror(archive);
                    return false;
                }
                continue;
            }
            auto& file = *entry.file;
            zip_source_t* source = zip_source_function(archive, deflatedSource, &file);
            if (!source) {
                error = file.name + ": " + zip_strerror(archive);
                return false;
            }
            const zip_int64_t index = zip_file_add(archive, file.name.c_str(), source, ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                // libzip does not take the source when zip_file_add fails, so it is freed here; on
                // success the archive owns it.
                zip_source_free(source);
                error = file.name + ": " + zip_strerror(archive);
                return false;
            }
            // The method matches what the source's stat reports, so libzip copies the deflated
            // bytes as they are.
            zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
            if (!setUnixMode(archive, index, kFileMode)) {
                error = file.name + ": " + zip_strerror(archive);
                return false;
            }
        }
        return true;
    }
};

ZipWriter::ZipWriter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

ZipWriter::~ZipWriter() = default;

std::unique_ptr<ZipWriter> ZipWriter::create(const std::string& path, std::string* error) {
    fs::path parent = fs::path(path).parent_path();
    if (parent.empty()) {
        parent = ".";
    }
    std::error_code ec;
    // The parent must be an existing, writable folder and the path must not be a folder, so these
    // errors show up before any entry is queued.
    if (!fs::is_directory(parent, ec) || ::access(parent.c_str(), W_OK) != 0) {
        if (error) {
            *error = "cannot write to " + parent.string();
        }
        return nullptr;
    }
    if (fs::is_directory(path, ec)) {
        if (error) {
            *error = path + " is a folder";
        }
        return nullptr;
    }
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        if (error) {
            *error = path + ": " + zip_support::errorText(code);
        }
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    impl->archive = archive;
    return std::unique_ptr<ZipWriter>(new ZipWriter(std::move(impl)));
}

bool ZipWriter::fail(std::string message) {
    lastError_ = std::move(message);
    return false;
}

bool ZipWriter::addDirectory(const std::string& name) {
    if (!impl_->archive) {
        return fail("archive already closed");
    }
    // A trailing '/' is added so the name is treated as a folder: "img" and "img/" both become
    // "img/". An empty name is passed unchanged and refused.
    auto safe = safeZipEntryName(name.empty() || name.back() == '/' ? name : name + "/");
    if (!safe) {
        return fail("unsafe entry name: " + name);
    }
    if (!impl_->names.insert(*safe).second) {
        return fail(*safe + ": entry already exists");
    }
    impl_->entries.push_back({*safe, nullptr});
    return true;
}

bool ZipWriter::addFileEntry(const std::string& name, PreparedFile file) {
    if (!impl_->archive) {
        return fail("archive already closed");
    }
    auto safe = safeZipEntryName(name);
    // A name whose normal form ends in '/' would be a folder, so it is refused as a file name.
    if (!safe || safe->back() == '/') {
        return fail("unsafe entry name: " + name);
    }
    if (!impl_->names.insert(*safe).second) {
        return fail(*safe + ": entry already exists");
    }
    // The normal-form name is what addToArchive passes to libzip.
    file->name = *safe;
    impl_->entries.push_back({{}, std::move(file)});
    return true;
}

bool ZipWriter::addFile(const std::string& name, std::vector<std::uint8_t> data) {
    auto file = std::make_shared<ZipDeflatedEntry>();
    file->data = std::move(data);
    return addFileEntry(name, std::move(file));
}

// Deflates at once on the calling thread, so callers can prepare files on their own threads. close
// skips them because done is already set.
ZipWriter::PreparedFile ZipWriter::prepareFile(std::vector<std::uint8_t> data, Deflate deflate) {
    auto file = std::make_shared<ZipDeflatedEntry>();
    file->data = std::move(data);
    file->strategy = deflate == Deflate::entropyOnly ? Z_HUFFMAN_ONLY : Z_DEFAULT_STRATEGY;
    deflateEntry(*file);
    return file;
}

bool ZipWriter::addPreparedFile(const std::string& name, PreparedFile file) {
    // A null file, or one not yet deflated, is refused. A file that failed to deflate reports its
    // own error.
    if (!file || !file->done) {
        return fail(name + ": not prepared");
    }
    if (!file->error.empty()) {
        return fail(file->error);
    }
    return addFileEntry(name, std::move(file));
}

bool ZipWriter::addFileFromDisk(const std::string& name, const std::string& diskPath) {
    std::error_code ec;
    // Readability is checked now so a bad path fails when it is added. The bytes are read only in
    // close.
    if (!fs::is_regular_file(diskPath, ec) || ::access(diskPath.c_str(), R_OK) != 0) {
        return fail(diskPath + ": cannot be read");
    }
    auto file = std::make_shared<ZipDeflatedEntry>();
    file->diskPath = diskPath;
    return addFileEntry(name, std::move(file));
}

// The order matters: deflate everything still waiting, stop at the first entry error in archive
// order, register the entries with libzip, and then let zip_close write the file.
bool ZipWriter::close() {
    if (!impl_->archive) {
        return fail("archive already closed");
    }
    // Every failure past this point drops libzip's handle and the queue, so a later call reports
    // the archive as closed.
    auto discard = [this](std::string error) {
        zip_discard(impl_->archive);
        impl_->archive = nullptr;
        impl_->entries.clear();
        return fail(std::move(error));
    };
    if (impl_->entries.empty()) {
        zip_discard(impl_->archive);
        impl_->archive = nullptr;
        // libzip removes an archive without entries instead of writing it, so the
        // bare end-of-central-directory record is written here.
        static const std::uint8_t kEndRecord[22] = {0x50, 0x4b, 0x05, 0x06};
        std::string error;
        return zip_support::writeFileAtomically(impl_->path, kEndRecord, sizeof kEndRecord, error) ||
               fail(error);
    }
    // files keeps archive order for error reporting. waiting holds only those that prepareFile has
    // not already deflated.
    std::vector<ZipDeflatedEntry*> files, waiting;
    for (auto& entry : impl_->entries) {
        if (entry.file) {
            files.push_back(entry.file.get());
            if (!entry.file->done) {
                waiting.push_back(entry.file.get());
            }
        }
    }
    deflateAll(waiting);
    for (const auto* file : files) {
        if (!file->error.empty()) {
            return discard(file->error);
        }
    }
    std::string error;
    if (!impl_->addToArchive(error)) {
        return discard(error);
    }
    // libzip writes to a temporary file and renames it over the path only on success.
    if (zip_close(impl_->archive) != 0) {
        // The message is built before discard runs, while the handle still holds libzip's error.
        return discard(impl_->path + ": " + zip_strerror(impl_->archive));
    }
    impl_->archive = nullptr;
    impl_->entries.clear();
    return true;
}

bool ZipWriter::deflateDirectory(const std::string& directory, const std::string& archivePath,
                                 ParentEntry parent, std::string* error) {
    auto report = [error](std::string text) {
        if (error) {
            *error = std::move(text);
        }
        return false;
    };
    std::error_code ec;
    // A trailing slash leaves no filename after normalizing, so the parent is taken: "papers/"
    // becomes "papers", and its name can serve as the prefix.
    fs::path folder = fs::path(directory).lexically_normal();
    if (folder.has_filename() == false) {
        folder = folder.parent_path();
    }
    if (!fs::is_directory(folder, ec)) {
        return report(directory + ": no such folder");
    }
    // With ParentEntry::include, every name starts with the folder's own name, such as
    // "papers/a.pdf", and a "papers/" folder entry comes first.
    std::string prefix = parent == ParentEntry::include ? folder.filename().string() + "/" : "";
    std::vector<std::pair<std::string, fs::path>> files;
    if (!prefix.empty()) {
        files.emplace_back(prefix, fs::path());
    }
    collectFiles(folder, prefix, archivePath, files, ec);
    if (ec) {
        return report(directory + ": " + ec.message());
    }
    // The writer is opened only after the whole tree has been listed; create sets error itself on
    // failure.
    auto writer = create(archivePath, error);
    if (!writer) {
        return false;
    }
    for (const auto& [name, source] : files) {
        // An empty source path marks a folder entry from collectFiles.
        bool added =
            source.empty() ? writer->addDirectory(name) : writer->addFileFromDisk(name, source.string());
        if (!added) {
            return report(writer->lastError());
        }
    }
    return writer->close() || report(writer->lastError());
}

} // namespace platform
