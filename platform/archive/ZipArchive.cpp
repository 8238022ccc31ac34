#include "platform/archive/ZipArchive.h"

#include "platform/archive/ZipEntryName.h"
#include "platform/archive/ZipSupport.h"

#include <algorithm>
#include <filesystem>
#include <zip.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

void setError(std::string* out, std::string text) {
    if (out) {
        *out = std::move(text);
    }
}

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
        if (!fs::create_directory(current, ec) && !fs::is_directory(current)) {
            error = "cannot create " + current.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

} // namespace

struct ZipArchive::Impl {
    std::vector<std::uint8_t> data; // backs an archive opened from memory
    zip_t* archive = nullptr;

    ~Impl() {
        if (archive) {
            zip_discard(archive);
        }
    }

    struct CheckedName {
        zip_uint64_t index;
        std::string raw;
        std::optional<std::string> safe; // none when refused
    };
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

    std::string nameAt(zip_uint64_t index) const {
        const char* name = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
        return name ? name : "";
    }

    bool read(zip_uint64_t index, std::vector<std::uint8_t>& out, std::string& error) const {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, index, 0, &st) != 0) {
            error = zip_strerror(archive);
            return false;
        }
        zip_file_t* file = zip_fopen_index(archive, index, 0);
        if (!file) {
            error = nameAt(index) + ": " + zip_strerror(archive);
            return false;
        }
        out.clear();
        // The directory's size is outside input: it only sizes a first
        // reservation, and the check below catches a size that lies.
        constexpr zip_uint64_t kLargestReservation = 64u << 20;
        if (st.valid & ZIP_STAT_SIZE) {
            out.reserve(std::min(st.size, kLargestReservation));
        }
        std::uint8_t buffer[64 * 1024];
        for (;;) {
            zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
            if (n < 0) {
                error = nameAt(index) + ": " + zip_file_strerror(file);
                zip_fclose(file);
                return false;
            }
            if (n == 0) {
                break;
            }
            out.insert(out.end(), buffer, buffer + n);
        }
        zip_fclose(file);
        if ((st.valid & ZIP_STAT_SIZE) && out.size() != st.size) {
            error = nameAt(index) + ": size does not match the archive's directory";
            return false;
        }
        return true;
    }
};

ZipArchive::ZipArchive(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

ZipArchive::~ZipArchive() = default;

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
        zip_source_free(source);
        return nullptr;
    }
    zip_error_fini(&zerror);
    return std::unique_ptr<ZipArchive>(new ZipArchive(std::move(impl)));
}

std::vector<std::string> ZipArchive::entryNames() const {
    std::vector<std::string> names;
    zip_int64_t count = zip_get_num_entries(impl_->archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        names.push_back(impl_->nameAt(static_cast<zip_uint64_t>(i)));
    }
    return names;
}

ZipInflateResult ZipArchive::inflate() {
    ZipInflateResult result;
    result.ok = true;
    for (const auto& [index, raw, name] : impl_->checkedNames()) {
        if (!name) {
            result.refused.push_back(raw);
            continue;
        }
        ZipEntry entry;
        entry.path = *name;
        if (name->back() != '/') {
            std::vector<std::uint8_t> data;
            std::string error;
            if (!impl_->read(index, data, error)) {
                if (result.ok) {
                    result.error = error;
                }
                result.ok = false;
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
    auto fail = [&result](std::string error) {
        if (result.ok) {
            result.error = std::move(error);
        }
        result.ok = false;
    };
    std::error_code ec;
    fs::create_directories(folder, ec);
    fs::path root = fs::weakly_canonical(folder, ec);
    if (ec || !fs::is_directory(root)) {
        result.error = "cannot create " + folder;
        return result;
    }
    result.ok = true;
    for (const auto& [index, raw, name] : impl_->checkedNames()) {
        if (!name) {
            result.refused.push_back(raw);
            continue;
        }
        if (accept && !accept(*name)) {
            result.skipped.push_back(*name);
            continue;
        }
        std::string error;
        bool isFolder = name->back() == '/';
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
        std::vector<std::uint8_t> data;
        if (!impl_->read(index, data, error) ||
            !zip_support::writeFileAtomically(target.string(), data.data(), data.size(), error)) {
            fail(error);
            continue;
        }
        result.written.push_back(target.string());
    }
    return result;
}

} // namespace platform
