#include "platform/archive/ZipWriter.h"

#include "platform/archive/ZipEntryName.h"
#include "platform/archive/ZipSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <list>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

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
        ec.clear();
    }
}

} // namespace

struct ZipWriter::Impl {
    std::string path;
    zip_t* archive = nullptr;
    std::list<std::vector<std::uint8_t>> buffers; // kept alive until the archive is written

    ~Impl() {
        if (archive) {
            zip_discard(archive);
        }
    }

    // Adds `source` (taken over) as a deflated entry.
    bool addDeflated(const std::string& name, zip_source_t* source, std::string& error) {
        if (!source) {
            error = name + ": " + zip_strerror(archive);
            return false;
        }
        zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            error = name + ": " + zip_strerror(archive);
            return false;
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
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
    auto safe = safeZipEntryName(name.empty() || name.back() == '/' ? name : name + "/");
    if (!safe) {
        return fail("unsafe entry name: " + name);
    }
    if (zip_dir_add(impl_->archive, safe->c_str(), ZIP_FL_ENC_UTF_8) < 0) {
        return fail(*safe + ": " + zip_strerror(impl_->archive));
    }
    return true;
}

bool ZipWriter::addFile(const std::string& name, std::vector<std::uint8_t> data) {
    if (!impl_->archive) {
        return fail("archive already closed");
    }
    auto safe = safeZipEntryName(name);
    if (!safe || safe->back() == '/') {
        return fail("unsafe entry name: " + name);
    }
    auto& buffer = impl_->buffers.emplace_back(std::move(data));
    std::string error;
    return impl_->addDeflated(*safe, zip_source_buffer(impl_->archive, buffer.data(), buffer.size(), 0),
                              error) ||
           fail(error);
}

bool ZipWriter::addFileFromDisk(const std::string& name, const std::string& diskPath) {
    if (!impl_->archive) {
        return fail("archive already closed");
    }
    auto safe = safeZipEntryName(name);
    if (!safe || safe->back() == '/') {
        return fail("unsafe entry name: " + name);
    }
    std::error_code ec;
    if (!fs::is_regular_file(diskPath, ec) || ::access(diskPath.c_str(), R_OK) != 0) {
        return fail(diskPath + ": cannot be read");
    }
    std::string error;
    return impl_->addDeflated(*safe, zip_source_file(impl_->archive, diskPath.c_str(), 0, -1), error) ||
           fail(error);
}

bool ZipWriter::close() {
    if (!impl_->archive) {
        return fail("archive already closed");
    }
    if (zip_get_num_entries(impl_->archive, 0) == 0) {
        zip_discard(impl_->archive);
        impl_->archive = nullptr;
        // libzip removes an archive without entries instead of writing it, so the
        // bare end-of-central-directory record is written here.
        static const std::uint8_t kEndRecord[22] = {0x50, 0x4b, 0x05, 0x06};
        std::string error;
        return zip_support::writeFileAtomically(impl_->path, kEndRecord, sizeof kEndRecord, error) ||
               fail(error);
    }
    // libzip writes to a temporary file and renames it over the path only on success.
    if (zip_close(impl_->archive) != 0) {
        std::string error = impl_->path + ": " + zip_strerror(impl_->archive);
        zip_discard(impl_->archive);
        impl_->archive = nullptr;
        impl_->buffers.clear();
        return fail(error);
    }
    impl_->archive = nullptr;
    impl_->buffers.clear();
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
    fs::path folder = fs::path(directory).lexically_normal();
    if (folder.has_filename() == false) {
        folder = folder.parent_path();
    }
    if (!fs::is_directory(folder, ec)) {
        return report(directory + ": no such folder");
    }
    std::string prefix = parent == ParentEntry::include ? folder.filename().string() + "/" : "";
    std::vector<std::pair<std::string, fs::path>> files;
    if (!prefix.empty()) {
        files.emplace_back(prefix, fs::path());
    }
    collectFiles(folder, prefix, archivePath, files, ec);
    if (ec) {
        return report(directory + ": " + ec.message());
    }
    auto writer = create(archivePath, error);
    if (!writer) {
        return false;
    }
    for (const auto& [name, source] : files) {
        bool added =
            source.empty() ? writer->addDirectory(name) : writer->addFileFromDisk(name, source.string());
        if (!added) {
            return report(writer->lastError());
        }
    }
    return writer->close() || report(writer->lastError());
}

} // namespace platform
