/*
 * Writes generated files and zip archives under a root folder, touching a file only when its
 * content differs from what is already there. Plain files are compared byte for byte. For
 * archives, a SHA-256 hex digest of the entries is first checked against digests_; if that misses,
 * the existing archive is inflated and compared entry by entry. Each new archive is written with
 * ZipWriter, then reopened with libzip to stamp fixed entry times. digests_ is loaded from the
 * digest file by the constructor and saved by the destructor. The mutex guards digests_ during
 * concurrent writes, and atomic counters tally written and unchanged files.
 */
#include "resources/generator/OutputFolder.h"

#include "platform/archive/ZipArchive.h"
#include "platform/archive/ZipWriter.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSaveFile>
#include <cstdio>
#include <filesystem>
#include <zip.h>

namespace scribora::generator {

namespace {

// Matches only when names, order and folder-ness agree for every entry and file bytes are equal.
// Folder entries' data is not compared. An archive that can't be opened, or that has refused
// entries, counts as different.
bool sameEntries(const std::string& path, const std::vector<ZipItem>& items) {
    auto archive = platform::ZipArchive::openFile(path);
    if (!archive)
        return false;
    auto inflated = archive->inflate();
    if (!inflated.ok || !inflated.refused.empty() || inflated.entries.size() != items.size())
        return false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& have = inflated.entries[i];
        const auto& want = items[i];
        if (have.path != want.name || have.isFolder() != want.isFolder())
            return false;
        if (!want.isFolder()) {
            const auto& data = *have.fileData;
            if (data.size() != static_cast<std::size_t>(want.data.size()) ||
                !std::equal(data.begin(), data.end(),
                            reinterpret_cast<const std::uint8_t*>(want.data.data())))
                return false;
        }
    }
    return true;
}

// Each item feeds its name, then its size as decimal text, then its data. Renaming, resizing or
// reordering items therefore changes the digest.
QByteArray digestOf(const std::vector<ZipItem>& items) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const auto& item : items) {
        hash.addData(QByteArray::fromStdString(item.name));
        hash.addData(QByteArray::number(item.data.size()));
        hash.addData(item.data);
    }
    return hash.result().toHex();
}

// Gives every entry the same fixed time, so equal content makes equal archive
// bytes from one build to the next. The writer stamps the current time; libzip
// rewrites only the headers here and copies the deflated data as it is.
bool fixEntryTimes(const std::string& path, std::string& error) {
    const zip_uint16_t time = 0, date = (46 << 9) | (1 << 5) | 1; // 2026-01-01 00:00, DOS form
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), 0, &code);
    if (!archive) {
        error = "can't reopen the archive";
        return false;
    }
    zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        zip_file_set_dostime(archive, static_cast<zip_uint64_t>(i), time, date, 0);
    // The error text is read before zip_discard, because the handle is no longer usable once it
    // has been discarded.
    if (zip_close(archive) != 0) {
        error = zip_strerror(archive);
        zip_discard(archive);
        return false;
    }
    return true;
}

} // namespace

OutputFolder::OutputFolder(std::string root, std::string digestFile)
    : root_(std::move(root)), digestFile_(std::move(digestFile)) {
    QFile file(QString::fromStdString(digestFile_));
    // No digest file, or one that can't be opened, simply starts with no known digests. Every
    // archive then falls back to the inflate comparison.
    if (digestFile_.empty() || !file.open(QIODevice::ReadOnly))
        return;
    // One "digest path" line per archive.
    for (const QByteArray& line : file.readAll().split('\n')) {
        int space = line.indexOf(' ');
        // The split is at the first space, so paths may contain spaces. Lines with no space or a
        // leading space are skipped, and a later line for the same path overrides an earlier one.
        if (space > 0)
            digests_[line.mid(space + 1).toStdString()] = line.left(space);
    }
}

// The digests are saved here, so the folder must outlive every write. Because std::map is ordered,
// the file lists paths sorted and comes out the same for the same digests. QSaveFile replaces the
// old file only on commit.
OutputFolder::~OutputFolder() {
    if (digestFile_.empty())
        return;
    QByteArray text;
    for (const auto& [path, digest] : digests_)
        text += digest + ' ' + QByteArray::fromStdString(path) + '\n';
    QSaveFile file(QString::fromStdString(digestFile_));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(text);
        file.commit();
    }
}

// A matching digest is trusted only if the archive still exists on disk; a deleted archive is
// rebuilt. The lookup and the existence check both run under the lock.
bool OutputFolder::knownArchive(const std::string& relativePath, const QByteArray& digest) {
    {
        std::lock_guard lock(mutex_);
        auto found = digests_.find(relativePath);
        if (found != digests_.end() && found->second == digest)
            return std::filesystem::exists(pathOf(relativePath));
    }
    return false;
}

std::string OutputFolder::pathOf(const std::string& relativePath) const {
    return root_ + "/" + relativePath;
}

bool OutputFolder::makeParent(const std::string& path) {
    std::error_code error;
    // create_directories reports no error when the folder already exists.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (error) {
        std::fprintf(stderr, "generator: can't create the folder of %s: %s\n", path.c_str(),
                     error.message().c_str());
        return false;
    }
    return true;
}

bool OutputFolder::writeIfChanged(const std::string& relativePath, const QByteArray& bytes) {
    std::string path = pathOf(relativePath);
    QFile existing(QString::fromStdString(path));
    // The size check comes first, so a file is read in full only when its size already matches. A
    // file that can't be opened, such as a missing one, falls through to the write.
    if (existing.open(QIODevice::ReadOnly) && existing.size() == bytes.size() &&
        existing.readAll() == bytes) {
        ++unchanged_;
        return true;
    }
    // The read handle is closed before QSaveFile replaces the file.
    existing.close();
    if (!makeParent(path))
        return false;
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "generator: can't write %s: %s\n", path.c_str(),
                     file.errorString().toStdString().c_str());
        return false;
    }
    ++written_;
    return true;
}

bool OutputFolder::writeZipIfChanged(const std::string& relativePath, const std::vector<ZipItem>& items) {
    std::string path = pathOf(relativePath);
    QByteArray digest = digestOf(items);
    // The digest check is cheap and runs first; the inflate comparison runs only on a miss. In
    // both cases the digest is recorded, so the next run recognises the archive without inflating
    // it.
    if (knownArchive(relativePath, digest) || sameEntries(path, items)) {
        std::lock_guard lock(mutex_);
        digests_[relativePath] = digest;
        ++unchanged_;
        return true;
    }
    if (!makeParent(path))
        return false;
    std::string error;
    auto writer = platform::ZipWriter::create(path, &error);
    bool ok = writer != nullptr;
    // Entries are added in the given order, which is the order sameEntries compares against. The
    // first failure stops the loop.
    for (std::size_t i = 0; ok && i < items.size(); ++i) {
        const auto& item = items[i];
        if (item.isFolder()) {
            ok = writer->addDirectory(item.name);
        } else {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(item.data.constData());
            ok = writer->addFile(item.name, std::vector<std::uint8_t>(bytes, bytes + item.data.size()));
        }
    }
    if (ok)
        ok = writer->close();
    std::string timeError;
    // The archive must be closed before libzip reopens it to rewrite the entry headers.
    if (ok && !fixEntryTimes(path, timeError)) {
        std::fprintf(stderr, "generator: can't fix the entry times of %s: %s\n", path.c_str(),
                     timeError.c_str());
        return false;
    }
    if (!ok) {
        std::fprintf(stderr, "generator: can't write %s: %s\n", path.c_str(),
                     writer ? writer->lastError().c_str() : error.c_str());
        return false;
    }
    // The digest is recorded only after a complete write with fixed times.
    std::lock_guard lock(mutex_);
    digests_[relativePath] = digest;
    ++written_;
    return true;
}

} // namespace scribora::generator
