#pragma once
// Writes a standard zip archive with deflated entries (libzip).
//
// Entries are collected and the archive is written by close(), to a temporary
// name that replaces `path` only when the whole archive was written, so a
// failed write never leaves a half archive behind. Nothing here throws: each
// operation returns a flag and lastError() says what went wrong. Entries
// carry Unix modes: 0755 for folders, 0644 for files.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct ZipDeflatedEntry;

class ZipWriter {
public:
    // Starts a new archive at `path` (an existing file there is replaced on
    // close). None when the folder cannot be written; `error` says why.
    static std::unique_ptr<ZipWriter> create(const std::string& path, std::string* error = nullptr);
    ~ZipWriter(); // discards the archive when close() was not called
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // A folder entry; "Pages" and "Pages/" both make the entry "Pages/".
    bool addDirectory(const std::string& name);
    // A deflated file entry from bytes in memory.
    bool addFile(const std::string& name, std::vector<std::uint8_t> data);
    // How hard deflate works: the standard search for repeats, or for data
    // compressed already (a JPEG) the Huffman coding alone, which gives the
    // same size several times faster.
    enum class Deflate { standard, entropyOnly };
    // A file's bytes deflated ahead of any archive, on any thread, so that
    // adding them later costs nothing more.
    using PreparedFile = std::shared_ptr<ZipDeflatedEntry>;
    static PreparedFile prepareFile(std::vector<std::uint8_t> data, Deflate deflate = Deflate::standard);
    // A deflated file entry of prepared bytes (each prepared file goes into one archive).
    bool addPreparedFile(const std::string& name, PreparedFile file);
    // A deflated file entry from a file on disk, read when the archive is written.
    bool addFileFromDisk(const std::string& name, const std::string& diskPath);

    // Writes the archive; true when it is complete on disk.
    bool close();

    const std::string& lastError() const { return lastError_; }

    enum class ParentEntry { omit, include };
    // Deflates the regular files of `directory` (by name order, folders
    // included recursively) into a new archive at `archivePath`. With
    // ParentEntry::include the names start with the directory's own name and
    // its folder entry comes first: "Pages/", "Pages/Page 0.jpg", ...
    static bool deflateDirectory(const std::string& directory, const std::string& archivePath,
                                 ParentEntry parent = ParentEntry::include, std::string* error = nullptr);

private:
    struct Impl;
    explicit ZipWriter(std::unique_ptr<Impl> impl);
    bool fail(std::string message);
    // Names the file and adds it, unless the archive is closed or the name
    // is unsafe or taken.
    bool addFileEntry(const std::string& name, PreparedFile file);

    std::unique_ptr<Impl> impl_;
    std::string lastError_;
};

} // namespace platform
