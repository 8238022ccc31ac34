/*
 * Reads zip archives through libzip, either into memory (inflate) or onto disk under one folder
 * (extractTo). Both first ask directoryOverLimits to refuse an archive whose central directory
 * already exceeds the ZipLimits. They then walk checkedNames, which pairs each raw name with its
 * normal form or none, and stream the file entries they keep through an EntryReader. Every reader
 * of one call shares a running total and the result's overLimit flag by reference, so the total
 * limit spans the whole archive and hitting it stops the walk. extractTo also builds each parent
 * folder with makeFoldersInside, so a symbolic link in the tree cannot lead a write out of the
 * root.
 */
#include "platform/archive/ZipArchive.h"

#include "platform/archive/ZipEntryName.h"
#include "platform/archive/ZipSupport.h"

#include <algorithm>
#include <filesystem>
#include <zip.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

// Lets callers pass a null pointer when they do not want the error text.
void setError(std::string* out, std::string text) {
    if (out) {
        *out = std::move(text);
    }
}

// Compares paths lexically, not by string prefix. With root /tmp/out, /tmp/outside gives
// "../outside" and is outside, while root itself gives "." and counts as inside. An empty result,
// when no relative path exists, also counts as outside.
bool isInside(const fs::path& path, const fs::path& root) {
    auto rel = path.lexically_relative(root);
    return !rel.empty() && *rel.begin() != "..";
}

// Makes each missing folder of `relative` under `root` one at a time, so that
// a symbolic link already in the tree can never carry a write outside `root`.
bool makeFoldersInside(const fs::path& root, const fs::path& relative, std::string& error) {
    fs::path current = root;
    for (const auto& part : relative) {
        current /= part;
        std::error_code ec;
        auto status = fs::symlink_status(current, ec);
        // A link is followed only after its fully resolved target is checked to lie under root.
        // The status is then re-read through the link, so a link to a folder inside root is used
        // like that folder.
        if (fs::is_symlink(status)) {
            auto resolved = fs::weakly_canonical(current, ec);
            if (ec || !isInside(resolved, root)) {
                error = current.string() + " leads outside " + root.string();
                return false;
            }
            status = fs::status(current, ec);
        }
        if (fs::is_directory(status)) {
            continue;
        }
        if (fs::exists(status)) {
            error = current.string() + " is not a folder";
            return false;
        }
        // create_directory returns false when the folder already exists, so the second test lets a
        // folder that appeared between the status check and this call count as success.
        if (!fs::create_directory(current, ec) && !fs::is_directory(current)) {
            error = "cannot create " + current.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

// Prints whole megabytes as MB and anything else in bytes: 64 << 20 gives "64 MB", while 1572864
// (one and a half megabytes) gives "1572864 bytes".
std::string sizeText(std::uint64_t bytes) {
    constexpr std::uint64_t kMegabyte = 1u << 20;
    return bytes >= kMegabyte && bytes % kMegabyte == 0 ? std::to_string(bytes / kMegabyte) + " MB"
                                                        : std::to_string(bytes) + " bytes";
}

} // namespace

// Owns the libzip handle and, for openData, the buffer libzip reads from. The destructor body
// discards the handle before the members are destroyed, so the buffer outlives every use of it.
struct ZipArchive::Impl {
    std::vector<std::uint8_t> data; // backs an archive opened from memory
    zip_t* archive = nullptr;

    ~Impl() {
        if (archive) {
            zip_discard(archive);
        }
    }

    // One directory entry: its index, its name as stored, and safeZipEntryName's normal form of
    // that name.
    struct CheckedName {
        zip_uint64_t index;
        std::string raw;
        std::optional<std::string> safe; // none when refused
    };
    // Built fresh on each call, in archive order, so that refused names can be reported with their
    // raw text.
    std::vector<CheckedName> checkedNames() const {
        std::vector<CheckedName> names;
        zip_int64_t count = zip_get_num_entries(archive, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            auto index = static_cast<zip_uint64_t>(i);
            std::string raw = nameAt(index);
            auto safe = safeZipEntryName(raw);
            names.push_back({index, std::move(raw), std::move(safe)});
        }
        return names;
    }

    // ZIP_FL_ENC_GUESS lets libzip choose the name's encoding. A missing name becomes "", which
    // safeZipEntryName then refuses.
    std::string nameAt(zip_uint64_t index) const {
        const char* name = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
        return name ? name : "";
    }

    // An archive whose directory already tells it is over the limits is
    // refused before a byte is inflated; none when it is within them.
    std::optional<std::string> directoryOverLimits() const {
        const zip_int64_t count = zip_get_num_entries(archive, 0);
        // A negative count means libzip could not read the directory; it is refused the same way
        // as too many entries.
        if (count < 0 || static_cast<std::uint64_t>(count) > limits.maxEntries) {
            return std::to_string(count) + " entries, more than the " + std::to_string(limits.maxEntries) +
                   " allowed";
        }
        std::uint64_t total = 0;
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0 ||
                !(st.valid & ZIP_STAT_SIZE)) {
                continue; // counted as it is read
            }
            // Example with the defaults: an entry the directory lists at 65 MB fails here with
            // "name unpacks to more than the 64 MB allowed for one entry". Eight entries of 64 MB
            // each pass, because their 512 MB sum is not above the total limit.
            if (st.size > limits.maxEntryBytes) {
                return nameAt(static_cast<zip_uint64_t>(i)) + entryTooLarge();
            }
            total += st.size;
            if (total > limits.maxTotalBytes) {
                return totalTooLarge();
            }
        }
        return std::nullopt;
    }

    std::string entryTooLarge() const {
        return " unpacks to more than the " + sizeText(limits.maxEntryBytes) + " allowed for one entry";
    }
    std::string totalTooLarge() const {
        return "the archive unpacks to more than the " + sizeText(limits.maxTotalBytes) + " allowed";
    }

    // Read by directoryOverLimits and EntryReader. setLimits replaces it, so it has to be set
    // before inflate or extractTo to count.
    ZipLimits limits;

    class EntryReader;
};

// Reads one entry piece by piece, counting what comes out against the limits.
class ZipArchive::Impl::EntryReader {
public:
    // total and overLimit belong to the caller and are shared by every reader of one inflate or
    // extractTo call. The reader must not outlive them or impl.
    EntryReader(const ZipArchive::Impl& impl, zip_uint64_t index, std::uint64_t& total, bool& overLimit)
        : impl_(impl), index_(index), total_(total), overLimit_(overLimit) {}
    ~EntryReader() {
        if (file_) {
            zip_fclose(file_);
        }
    }
    EntryReader(const EntryReader&) = delete;
    EntryReader& operator=(const EntryReader&) = delete;

    // Stats the entry first so that read can compare against the directory's size and expectedSize
    // can reserve. read must only be called after open returned true.
    bool open(std::string& error) {
        zip_stat_init(&stat_);
        if (zip_stat_index(impl_.archive, index_, 0, &stat_) != 0) {
            error = zip_strerror(impl_.archive);
            return false;
        }
        file_ = zip_fopen_index(impl_.archive, index_, 0);
        if (!file_) {
            error = impl_.nameAt(index_) + ": " + zip_strerror(impl_.archive);
            return false;
        }
        return true;
    }

    // The count of bytes put in the buffer, 0 at the end, -1 on failure.
    std::int64_t read(std::uint8_t* buffer, std::size_t capacity, std::string& error) {
        const zip_int64_t n = zip_fread(file_, buffer, capacity);
        if (n < 0) {
            error = impl_.nameAt(index_) + ": " + zip_file_strerror(file_);
            return -1;
        }
        const auto count = static_cast<std::uint64_t>(n);
        // Bytes are added to both counts before the checks. The call that crosses a limit still
        // counts what it read, and a failed entry's bytes stay in the running total.
        read_ += count;
        total_ += count;
        // Counted from what actually comes out: with a 64 MB entry limit, the read that brings
        // read_ to 64 MB plus one byte fails here, even if the directory claimed less.
        if (read_ > impl_.limits.maxEntryBytes) {
            overLimit_ = true;
            error = impl_.nameAt(index_) + impl_.entryTooLarge();
            return -1;
        }
        if (total_ > impl_.limits.maxTotalBytes) {
            overLimit_ = true;
            error = impl_.totalTooLarge();
            return -1;
        }
        // The directory's size is outside input: a size that lies is caught here.
        if (n == 0 && (stat_.valid & ZIP_STAT_SIZE) && read_ != stat_.size) {
            error = impl_.nameAt(index_) + ": size does not match the archive's directory";
            return -1;
        }
        return n;
    }

    // The directory's size, bounded, to size a first reservation.
    std::size_t expectedSize() const {
        // Capped at maxEntryBytes, so a directory that claims a huge size cannot make inflate
        // reserve more than one entry may hold. With no size in the directory it reserves nothing.
        return (stat_.valid & ZIP_STAT_SIZE) ? std::min<std::uint64_t>(stat_.size, impl_.limits.maxEntryBytes)
                                             : 0;
    }

private:
    const ZipArchive::Impl& impl_;
    zip_uint64_t index_;
    std::uint64_t& total_;
    bool& overLimit_;
    // The open entry stream, closed by the destructor. Copying is deleted so that two readers
    // never close the same stream.
    zip_file_t* file_ = nullptr;
    zip_stat_t stat_{};
    // Bytes of this entry so far. They are compared with maxEntryBytes on each read and, at the
    // end, with the directory's size.
    std::uint64_t read_ = 0;
};

ZipArchive::ZipArchive(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

ZipArchive::~ZipArchive() = default;

// A zero-length file is refused here before libzip sees it. ZIP_CHECKCONS asks libzip for extra
// consistency checks on open.
std::unique_ptr<ZipArchive> ZipArchive::openFile(const std::string& path, std::string* error) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        setError(error, path + ": no such file");
        return nullptr;
    }
    if (fs::file_size(path, ec) == 0) {
        setError(error, path + ": not a zip archive");
        return nullptr;
    }
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) {
        setError(error, path + ": " + zip_support::errorText(code));
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->archive = archive;
    return std::unique_ptr<ZipArchive>(new ZipArchive(std::move(impl)));
}

// The bytes are moved into Impl before the source is made over them, so the buffer lives exactly
// as long as the archive. The 0 flag leaves freeing the buffer to the vector.
std::unique_ptr<ZipArchive> ZipArchive::openData(std::vector<std::uint8_t> data, std::string* error) {
    if (data.empty()) {
        setError(error, "not a zip archive");
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->data = std::move(data);
    zip_error_t zerror;
    zip_error_init(&zerror);
    zip_source_t* source = zip_source_buffer_create(impl->data.data(), impl->data.size(), 0, &zerror);
    if (!source) {
        setError(error, zip_error_strerror(&zerror));
        zip_error_fini(&zerror);
        return nullptr;
    }
    impl->archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zerror);
    if (!impl->archive) {
        setError(error, zip_error_strerror(&zerror));
        zip_error_fini(&zerror);
        // libzip takes ownership of the source only when zip_open_from_source succeeds, so on
        // failure it is freed here.
        zip_source_free(source);
        return nullptr;
    }
    zip_error_fini(&zerror);
    return std::unique_ptr<ZipArchive>(new ZipArchive(std::move(impl)));
}

// Raw names from nameAt, including those safeZipEntryName would refuse. A negative count yields an
// empty list.
std::vector<std::string> ZipArchive::entryNames() const {
    std::vector<std::string> names;
    zip_int64_t count = zip_get_num_entries(impl_->archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        names.push_back(impl_->nameAt(static_cast<zip_uint64_t>(i)));
    }
    return names;
}

void ZipArchive::setLimits(const ZipLimits& limits) {
    impl_->limits = limits;
}

const ZipLimits& ZipArchive::limits() const {
    return impl_->limits;
}

// result.ok turns true only after the directory check. An archive refused there therefore reports
// ok false and overLimit true, with no entries.
ZipInflateResult ZipArchive::inflate() {
    ZipInflateResult result;
    if (auto over = impl_->directoryOverLimits()) {
        result.overLimit = true;
        result.error = *over;
        return result;
    }
    result.ok = true;
    std::uint64_t total = 0;
    for (const auto& [index, raw, name] : impl_->checkedNames()) {
        if (!name) {
            result.refused.push_back(raw);
            continue;
        }
        ZipEntry entry;
        entry.path = *name;
        // A name ending in '/' is a folder entry and is kept without fileData, which is how
        // ZipEntry::isFolder tells folders apart.
        if (name->back() != '/') {
            std::vector<std::uint8_t> data;
            std::string error;
            Impl::EntryReader reader(*impl_, index, total, result.overLimit);
            bool read = reader.open(error);
            if (read) {
                data.reserve(reader.expectedSize());
                // A 64 KiB read buffer on the stack. Each piece is appended to data, which was
                // reserved from the bounded directory size.
                std::uint8_t buffer[64 * 1024];
                std::int64_t n;
                while ((n = reader.read(buffer, sizeof buffer, error)) > 0) {
                    data.insert(data.end(), buffer, buffer + n);
                }
                // read returns 0 only at a clean end, so any -1 marks the entry as unread, with
                // error set.
                read = n == 0;
            }
            if (!read) {
                // Only the first failure's text is kept; later failures just keep ok false.
                if (result.ok) {
                    result.error = error;
                }
                result.ok = false;
                // A limit ends the walk, since the running total can only grow. Any other failure
                // drops that entry, and the remaining entries are still inflated.
                if (result.overLimit) {
                    break;
                }
                continue;
            }
            entry.fileData = std::move(data);
        }
        result.entries.push_back(std::move(entry));
    }
    return result;
}

ZipExtractResult ZipArchive::extractTo(const std::string& folder, const EntryFilter& accept) {
    ZipExtractResult result;
    // Keeps the first error and marks the result failed without stopping the walk.
    auto fail = [&result](std::string error) {
        if (result.ok) {
            result.error = std::move(error);
        }
        result.ok = false;
    };
    std::error_code ec;
    fs::create_directories(folder, ec);
    // root is the resolved real path of folder, so it has the same form as the resolved link
    // targets that isInside compares against it.
    fs::path root = fs::weakly_canonical(folder, ec);
    if (ec || !fs::is_directory(root)) {
        result.error = "cannot create " + folder;
        return result;
    }
    if (auto over = impl_->directoryOverLimits()) {
        result.overLimit = true;
        result.error = *over;
        return result;
    }
    result.ok = true;
    std::uint64_t total = 0;
    for (const auto& [index, raw, name] : impl_->checkedNames()) {
        // Checked at the top because EntryReader sets overLimit through its reference while the
        // previous entry was being written.
        if (result.overLimit) {
            break;
        }
        if (!name) {
            result.refused.push_back(raw);
            continue;
        }
        // The filter sees the normal form, for example "a/b/c" for a stored "a/./b//c". Folder
        // names keep their trailing '/'.
        if (accept && !accept(*name)) {
            result.skipped.push_back(*name);
            continue;
        }
        std::string error;
        bool isFolder = name->back() == '/';
        // For "docs/", relative is "docs" and all of it is created as folders. For "docs/a.txt",
        // only "docs" is created, and the file is written below.
        fs::path relative = fs::path(isFolder ? name->substr(0, name->size() - 1) : *name);
        fs::path parent = isFolder ? relative : relative.parent_path();
        if (!makeFoldersInside(root, parent, error)) {
            fail(error);
            continue;
        }
        fs::path target = root / relative;
        if (isFolder) {
            result.written.push_back(target.string());
            continue;
        }
        Impl::EntryReader reader(*impl_, index, total, result.overLimit);
        // Only the parent path is checked for links. The file goes to a temporary name beside it
        // and is then renamed, which replaces a symbolic link at the target name rather than
        // writing through it.
        if (!reader.open(error) ||
            !zip_support::writeStreamAtomically(
                target.string(),
                [&reader](std::uint8_t* buffer, std::size_t capacity, std::string& readError) {
                    // The reader's limit and size checks run on each piece, so when a check fails,
                    // writeStreamAtomically removes its temporary file.
                    return reader.read(buffer, capacity, readError);
                },
                error)) {
            fail(error);
            continue;
        }
        result.written.push_back(target.string());
    }
    return result;
}

} // namespace platform
