#pragma once
// Writes generated files under the bundle folder, only when a file is missing
// or its content changed, so an incremental build leaves the bundle (and
// everything that depends on its files) untouched. Safe to call from several
// threads at once for different files.

#include <QByteArray>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace scribora::generator {

// One entry of a generated zip archive; a folder entry has no data and a
// name ending in "/".
struct ZipItem {
    std::string name;
    QByteArray data;
    bool isFolder() const { return !name.empty() && name.back() == '/'; }
};

class OutputFolder {
public:
    // `digestFile`, when given, remembers a digest of each archive's entries
    // between runs, so an unchanged archive is recognised without inflating it.
    explicit OutputFolder(std::string root, std::string digestFile = {});
    ~OutputFolder(); // saves the digests

    const std::string& root() const { return root_; }
    std::string pathOf(const std::string& relativePath) const;

    // Each returns false (after printing why) when the file cannot be written.
    bool writeIfChanged(const std::string& relativePath, const QByteArray& bytes);
    // An archive is left alone when it already holds exactly these entries in
    // this order, whatever times its entries carry.
    bool writeZipIfChanged(const std::string& relativePath, const std::vector<ZipItem>& items);

    int writtenCount() const { return written_; }
    int unchangedCount() const { return unchanged_; }

private:
    bool makeParent(const std::string& path);
    bool knownArchive(const std::string& relativePath, const QByteArray& digest);

    std::string root_;
    std::string digestFile_;
    std::mutex mutex_;
    std::map<std::string, QByteArray> digests_; // relative path -> hex digest
    std::atomic<int> written_{0};
    std::atomic<int> unchanged_{0};
};

} // namespace scribora::generator
