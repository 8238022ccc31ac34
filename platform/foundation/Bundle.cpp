/*
 * Locates the application's resource folder and the files in it. The folder path lives in a global
 * guarded by a mutex; setMainBundlePath sets it, and otherwise the first query derives it from the
 * executable's location. pathForResource builds a file name, refuses names that could leave the
 * folder, tries the direct path, then searches subfolders for a bare name.
 * objectForInfoDictionaryKey reads Info.plist again on every call.
 */
#include "platform/foundation/Bundle.h"

#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace platform {

namespace {

std::mutex gBundleMutex;
std::string gBundlePath; // empty until first use or override

// If /proc/self/exe cannot be read, the current directory is used instead.
std::string executableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path(ec).string() : exe.parent_path().string();
}

// A name or folder handed in must stay inside the bundle.
bool staysInside(const std::string& relative) {
    // Rejects absolute paths and any ".." part, so "a/../b" fails; an empty string passes and
    // means the bundle folder itself.
    const fs::path path(relative);
    if (path.is_absolute()) {
        return false;
    }
    for (const auto& part : path) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

} // namespace

Bundle& Bundle::mainBundle() {
    static Bundle bundle;
    return bundle;
}

void Bundle::setMainBundlePath(const std::string& path) {
    std::lock_guard lock(gBundleMutex);
    gBundlePath = path;
}

std::string Bundle::bundlePath() const {
    std::lock_guard lock(gBundleMutex);
    // Derived under the lock, so concurrent first calls agree; a later setMainBundlePath replaces
    // it.
    if (gBundlePath.empty()) {
        gBundlePath = (fs::path(executableFolder()) / "bundle").string();
    }
    return gBundlePath;
}

std::optional<std::string> Bundle::pathForResource(const std::string& name, const std::string& ofType) const {
    return pathForResource(name, ofType, {});
}

std::optional<std::string> Bundle::pathForResource(const std::string& name, const std::string& ofType,
                                                   const std::string& inDirectory) const {
    if (name.empty()) {
        return std::nullopt;
    }
    std::string fileName = name;
    if (!ofType.empty()) {
        // Name "icon" with type "png" or ".png" gives "icon.png" either way.
        fileName += (ofType.front() == '.' ? "" : ".") + ofType;
    }
    if (!staysInside(fileName) || !staysInside(inDirectory)) {
        return std::nullopt;
    }
    fs::path path = fs::path(bundlePath());
    if (!inDirectory.empty()) {
        path /= inDirectory;
    }
    path /= fileName;
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) {
        return path.string();
    }
    // Only a bare name with no subfolder is searched for; the first regular file found with that
    // name wins, and an iteration error ends the search with none.
    if (inDirectory.empty() && fileName.find('/') == std::string::npos) {
        // The bundle may group its resources in folders; names are unique across them.
        for (auto it = fs::recursive_directory_iterator(bundlePath(), ec); !ec && it != fs::end(it);
             it.increment(ec)) {
            if (it->path().filename() == fileName && it->is_regular_file(ec)) {
                return it->path().string();
            }
        }
    }
    return std::nullopt;
}

std::optional<PlistValue> Bundle::objectForInfoDictionaryKey(const std::string& key) const {
    // A file that cannot be read gives none, the same as a missing key.
    auto result = Plist::readFile((fs::path(bundlePath()) / "Info.plist").string());
    if (!result) {
        return std::nullopt;
    }
    if (const PlistValue* value = result.value->find(key)) {
        return *value;
    }
    return std::nullopt;
}

} // namespace platform
