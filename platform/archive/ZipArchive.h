#pragma once
// A zip archive opened for reading (libzip), from a file or from memory.
//
// Archives are outside input (downloaded paper packs), so every entry name is
// checked: a name that is absolute, has a ".." component or would resolve
// outside the target folder is refused, skipped and reported in `refused`.
// Nothing here throws; failures come back as flags with a readable error.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Bounds on what an archive may unpack to, so that a small crafted archive
// (a zip bomb) cannot fill the memory or the disk. Sizes are counted as the
// bytes come out, never taken from the archive's own directory.
struct ZipLimits {
    std::uint64_t maxEntryBytes = 64ull << 20;  // one entry, inflated
    std::uint64_t maxTotalBytes = 512ull << 20; // every entry together
    std::uint64_t maxEntries = 10000;
};

// One inflated entry: "path" and "fileData"; a folder entry has no data.
struct ZipEntry {
    std::string path;
    std::optional<std::vector<std::uint8_t>> fileData;

    bool isFolder() const { return !fileData.has_value(); }
};

struct ZipInflateResult {
    bool ok = false;                  // every entry inflated (refused names do not count as failures)
    bool overLimit = false;           // stopped at a limit; `entries` is then incomplete
    std::vector<ZipEntry> entries;    // in archive order; safe names only
    std::vector<std::string> refused; // unsafe names, as found in the archive
    std::string error;                // the first failure, when not ok
};

struct ZipExtractResult {
    bool ok = false;                  // every accepted entry written
    bool overLimit = false;           // stopped at a limit; what was written is incomplete
    std::vector<std::string> written; // full paths of the files and folders made
    std::vector<std::string> refused; // unsafe names, as found in the archive
    std::vector<std::string> skipped; // names the filter turned away
    std::string error;                // the first failure, when not ok
};

class ZipArchive {
public:
    // None when the file is missing or is not a readable zip; `error` says why.
    static std::unique_ptr<ZipArchive> openFile(const std::string& path, std::string* error = nullptr);
    static std::unique_ptr<ZipArchive> openData(std::vector<std::uint8_t> data, std::string* error = nullptr);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Every entry name in archive order, unchecked.
    std::vector<std::string> entryNames() const;

    // Limits for inflate and extractTo; ZipLimits' defaults until set.
    void setLimits(const ZipLimits& limits);
    const ZipLimits& limits() const;

    // Inflates the whole archive into memory. An archive over the limits is
    // refused before anything is inflated when its directory tells so, else
    // at the first byte too many.
    ZipInflateResult inflate();

    // Writes every entry under `folder` (created when absent): each file
    // streamed to a temporary name that is renamed into place, each folder
    // entry as a folder. Over a limit it stops at once; the caller discards
    // the folder (unpack into a staging folder). Entries for which `accept` returns false are skipped.
    // Nothing is ever written outside `folder`, even through a symbolic link in it.
    using EntryFilter = std::function<bool(const std::string& name)>;
    ZipExtractResult extractTo(const std::string& folder, const EntryFilter& accept = {});

private:
    struct Impl;
    explicit ZipArchive(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> impl_;
};

} // namespace platform
