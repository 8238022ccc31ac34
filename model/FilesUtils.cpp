/*
 * File helpers for the model. The folder getters build paths under the platform's library and
 * caches folders and create the subfolders they name on demand. Copying, removing and listing go
 * through std::filesystem with error codes, so they log failures and return false or nullopt
 * instead of throwing. Notes and images are written through the atomic writer, whose temporary
 * files isTemporaryFileName recognises, getNotesFromDisk skips and removeInterruptedWriteLeftovers
 * deletes. uniqueTimeName hands out time-stamped names under one mutex, and pathForStoredName
 * rebuilds a path from the last parts of a stored name.
 */
#include "model/FilesUtils.h"

#include "model/Note.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StringFormat.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <regex>

namespace fs = std::filesystem;

namespace scribora {

namespace {

constexpr const char* kInternalData = ".InternalData";
constexpr const char* kTemporaryMarker = ".tmp-";

// The error's description as the log lines show it.
std::string describe(const std::error_code& error, const std::string& path) {
    return platform::stringWithFormat("%s: %s", path.c_str(), error.message().c_str());
}

// symlink_status does not follow links, so a link counts as present even when its target is gone;
// an error while asking counts as nothing there.
bool existsAt(const std::string& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// The getters' way: the folder is made when nothing stands there yet.
std::string ensureFolder(const std::string& path) {
    FilesUtils::createFolder(path);
    return path;
}

} // namespace

// Slashes are not collapsed: "a/" and "b" give "a//b".
std::string FilesUtils::joined(const std::string& folder, const std::string& name) {
    return platform::stringWithFormat("%s/%s", folder.c_str(), name.c_str());
}

std::string FilesUtils::getDocumentsFolder() {
    return platform::Folders::documentsFolder();
}
std::string FilesUtils::getLibraryFolder() {
    return platform::Folders::libraryFolder();
}
std::string FilesUtils::getCachesFolder() {
    return platform::Folders::cachesFolder();
}

std::string FilesUtils::getTempFolder() {
    return ensureFolder(FilesUtils::joined(getCachesFolder(), "Temp"));
}

std::string FilesUtils::getTempImagesFolder() {
    return ensureFolder(FilesUtils::joined(getTempFolder(), "Pages"));
}

std::string FilesUtils::getUndoFolder() {
    return ensureFolder(FilesUtils::joined(getCachesFolder(), "Undo"));
}

std::string FilesUtils::getDataFolder() {
    return ensureFolder(FilesUtils::joined(getLibraryFolder(), "Data"));
}

std::string FilesUtils::getInAppFolder() {
    return ensureFolder(inAppFolderPath());
}

std::string FilesUtils::inAppFolderPath() {
    return FilesUtils::joined(getLibraryFolder(), "InApp");
}

// True only when this call made the folder. A path that already exists, folder or file, gives
// false without a log line. The parent must exist, since only one level is made.
bool FilesUtils::createFolder(const std::string& path) {
    if (existsAt(path)) {
        return false;
    }
    std::error_code error;
    if (!fs::create_directory(path, error)) {
        // create_directory can report false without an error when something appeared there
        // meanwhile; that case is logged as file_exists.
        if (!error) {
            error = std::make_error_code(std::errc::file_exists);
        }
        platform::log(
            platform::stringWithFormat("Can't create directory: %s", describe(error, path).c_str()));
        return false;
    }
    return true;
}

bool FilesUtils::copyFile(const std::string& from, const std::string& toFile) {
    // Folders only: a shared file is named after its notebook's title, which
    // is the user's own and stays out of the log.
    const auto folderOf = [](const std::string& path) { return fs::path(path).parent_path().string() + "/"; };
    platform::log(
        platform::stringWithFormat("Copy File: %s to: %s", folderOf(from).c_str(), folderOf(toFile).c_str()));
    std::string error;
    if (!copyItem(from, toFile, &error)) {
        platform::log(platform::stringWithFormat("Error (150): %s", error.c_str()));
        return false;
    }
    return true;
}

// Folders are copied recursively. errorDescription may be null when the caller only wants the
// result.
bool FilesUtils::copyItem(const std::string& from, const std::string& toFile, std::string* errorDescription) {
    std::error_code error;
    // Like the platform's file manager: an existing destination is an error.
    if (existsAt(toFile)) {
        error = std::make_error_code(std::errc::file_exists);
    } else {
        fs::copy(from, toFile, fs::copy_options::recursive, error);
        if (error) {
            // A half-written copy (a full disk) is of no use to anyone.
            std::error_code ignored;
            fs::remove_all(toFile, ignored);
        }
    }
    if (error && errorDescription) {
        *errorDescription = describe(error, from);
    }
    return !error;
}

// A missing path is a failure here, unlike in removeAllFilesInFolder; folders are removed with all
// they hold.
bool FilesUtils::removeFile(const std::string& path) {
    platform::log(platform::stringWithFormat("Remove File: %s", path.c_str()));
    std::error_code error;
    if (!existsAt(path)) {
        error = std::make_error_code(std::errc::no_such_file_or_directory);
    } else {
        fs::remove_all(path, error);
    }
    if (error) {
        platform::log(platform::stringWithFormat("Error (166): %s", describe(error, path).c_str()));
        return false;
    }
    return true;
}

bool FilesUtils::removeAllFilesInFolder(const std::string& path) {
    platform::log(platform::stringWithFormat("removeAllFilesInFolder: %s", path.c_str()));
    std::vector<std::string> names;
    std::error_code error;
    // The walk stops at the first error, which is then judged below.
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        names.push_back(it->path().filename().string());
    }
    // A folder that is not there holds nothing to remove; one that cannot be read is a failure.
    if (error && error != std::errc::no_such_file_or_directory) {
        platform::log(platform::stringWithFormat("Error (191): %s", describe(error, path).c_str()));
        return false;
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (name == kInternalData) {
            continue;
        }
        const std::string entry = FilesUtils::joined(path, name);
        std::error_code removeError;
        fs::remove_all(entry, removeError);
        if (removeError) {
            platform::log(
                platform::stringWithFormat("Error (191): %s", describe(removeError, entry).c_str()));
            return false;
        }
    }
    return true;
}

// Sorted by byte order, so results are stable between calls. Unlike removeAllFilesInFolder, a
// missing folder is an error here and gives nullopt.
std::optional<std::vector<std::string>> FilesUtils::getAllFilesInFolder(const std::string& path) {
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator it(path, error);
    for (fs::directory_iterator end; !error && it != end; it.increment(error)) {
        names.push_back(it->path().filename().string());
    }
    if (error) {
        platform::log(platform::stringWithFormat("Can't get contents of directory: %s", path.c_str()));
        return std::nullopt;
    }
    std::sort(names.begin(), names.end());
    return names;
}

// False when archiving yields no data or the atomic write fails.
bool FilesUtils::storeObject(const platform::ArchiveValue& object, const std::string& toFile) {
    const auto data = platform::KeyedArchiver::archivedDataWithRootObject(object);
    return data && platform::writeFileAtomically(toFile, *data);
}

// archivePaths, when given, receives each path in the same order as the returned notes. Unreadable
// files are logged and skipped, so one damaged note does not hide the others.
std::vector<std::shared_ptr<Note>> FilesUtils::getNotesFromDisk(std::vector<std::string>* archivePaths) {
    // Registration comes first so the unarchiver can build Note objects.
    Note::registerArchiveClasses();
    const std::string folder = getDataFolder();
    std::vector<std::shared_ptr<Note>> notes;
    for (const std::string& name : getAllFilesInFolder(folder).value_or(std::vector<std::string>{})) {
        if (isTemporaryFileName(name)) {
            continue;
        }
        const std::string path = FilesUtils::joined(folder, name);
        std::shared_ptr<Note> note;
        {
            const platform::UnarchiveResult result = platform::KeyedUnarchiver::unarchiveObjectWithFile(path);
            // A file whose root is not a Note gives null here and is skipped like an unreadable
            // one.
            note = result ? result.root.objectAs<Note>() : nullptr;
        }
        if (!note) {
            platform::log("Can't read notes...");
            continue;
        }
        // The rewrite's result is not checked; the note is returned either way.
        if (note->passcodeUpgradedOnRead()) {
            // Take the plain digits of an older version off the disk now.
            storeObject(note, path);
        }
        notes.push_back(std::move(note));
        if (archivePaths) {
            archivePaths->push_back(path);
        }
    }
    return notes;
}

std::optional<std::string> FilesUtils::storeImage(const platform::Image& image) {
    const std::string library = getLibraryFolder();
    // "%f" writes the time with six decimals, as in "1234.500000-image".
    const std::string name = uniqueTimeName("%f-image", library);
    const std::vector<std::uint8_t> png = image.pngData();
    if (png.empty() || !platform::writeFileAtomically(FilesUtils::joined(library, name), png)) {
        platform::log("Can't store image...");
        return std::nullopt;
    }
    // Only the name is returned, not the path; the file lies in the library folder.
    return name;
}

bool FilesUtils::isTemporaryFileName(const std::string& name) {
    // The atomic writer's temporary files: "<name>.tmp-" and 16 hex digits.
    const std::size_t marker = name.rfind(kTemporaryMarker);
    // A marker at position 0 leaves no base name, so it does not count.
    // "note.tmp-0123456789abcdef" counts; uppercase hex digits or 15 digits do not.
    if (marker == std::string::npos || marker == 0) {
        return false;
    }
    const std::string suffix = name.substr(marker + std::strlen(kTemporaryMarker));
    return suffix.size() == 16 && std::all_of(suffix.begin(), suffix.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

void FilesUtils::removeInterruptedWriteLeftovers() {
    // Folder names shaped like a "%f" time stamp, digits, a dot and six digits.
    static const std::regex thumbnailFolder(R"(\d+\.\d{6})");
    const std::string library = getLibraryFolder();
    // Only the direct entries of each folder are looked at, not their subfolders.
    std::vector<std::string> folders = {library, FilesUtils::joined(library, "Data"),
                                        platform::Folders::preferencesFolder(),
                                        FilesUtils::joined(getCachesFolder(), "Undo")};
    std::error_code error;
    for (fs::directory_iterator it(library, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        const std::string name = it->path().filename().string();
        // is_directory follows links, so links are skipped separately and nothing outside the
        // library is touched.
        if (!it->is_directory(typeError) || it->is_symlink(typeError)) {
            continue;
        }
        if (std::regex_match(name, thumbnailFolder)) {
            folders.push_back(FilesUtils::joined(library, name));
        } else if (name.rfind(kDownloadStagingPrefix, 0) == 0) {
            // A pack whose unpacking was cut short; it was never installed.
            std::error_code removeError;
            fs::remove_all(it->path(), removeError);
        }
    }
    std::size_t removed = 0;
    for (const std::string& folder : folders) {
        std::error_code listError;
        for (fs::directory_iterator it(folder, listError), end; !listError && it != end;
             it.increment(listError)) {
            std::error_code typeError;
            // Only regular files with the temporary name are removed; a folder of that name is
            // left alone.
            if (!isTemporaryFileName(it->path().filename().string()) || !it->is_regular_file(typeError) ||
                it->is_symlink(typeError)) {
                continue;
            }
            std::error_code removeError;
            if (fs::remove(it->path(), removeError)) {
                ++removed;
            }
        }
    }
    if (removed > 0) {
        platform::log(platform::stringWithFormat("Removed %zu leftovers of interrupted writes", removed));
    }
}

// Takes the last `components` parts of the stored name, from the end. For "a/b/c.png" with 2, the
// parts are "b" and "c.png", giving folder/b/c.png. "b/c.png" with 3 runs out of parts and gives
// nullopt, and so do a trailing or leading slash, which leave an empty part. With 0, the folder
// itself is returned.
std::optional<std::string> FilesUtils::pathForStoredName(const std::string& folder,
                                                         const std::string& storedName, int components) {
    std::vector<std::string> parts;
    std::size_t end = storedName.size();
    for (int i = 0; i < components; ++i) {
        // The check on end == 0 keeps end − 1 from wrapping around once the start of the string is
        // reached.
        const std::size_t slash = end == 0 ? std::string::npos : storedName.rfind('/', end - 1);
        const std::size_t begin = slash == std::string::npos ? 0 : slash + 1;
        std::string part = storedName.substr(begin, end - begin);
        if (part.empty() || part == "." || part == ".." ||
            (slash == std::string::npos && i + 1 < components)) {
            return std::nullopt;
        }
        parts.insert(parts.begin(), std::move(part));
        end = slash == std::string::npos ? 0 : slash;
    }
    std::string path = folder;
    for (const std::string& part : parts) {
        path = FilesUtils::joined(path, part);
    }
    return path;
}

std::string FilesUtils::uniqueTimeName(const char* format, const std::string& folder) {
    static std::mutex mutex;
    static double lastTime = 0;
    // The last name of each kind: a name is taken before its file is written,
    // so another kind handed out in between must not make it free again.
    static std::map<std::string, std::string> lastNames;
    std::lock_guard lock(mutex);
    // Never earlier than the last name handed out, so names never repeat.
    double time = std::max(platform::Date::now().timeIntervalSince1970(), lastTime);
    std::string name = platform::stringWithFormat(format, time);
    std::string& lastName = lastNames[format];
    // Each step adds one microsecond, the smallest change "%f" shows, until the name differs from
    // the last of its kind and nothing exists at that path.
    while (name == lastName || existsAt(FilesUtils::joined(folder, name))) {
        time += 1e-6;
        name = platform::stringWithFormat(format, time);
    }
    // Saved so the next name of any kind starts no earlier than this one.
    lastTime = time;
    lastName = name;
    return name;
}

} // namespace scribora
