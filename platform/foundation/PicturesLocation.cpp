/*
 * Picks the pictures folder in order. First comes the XDG_PICTURES_DIR environment variable, when
 * it is absolute and not the home folder itself. Then comes its line in user-dirs.dirs, and last
 * $HOME/Pictures. With HOME unset and no usable variable, there is none.
 */
#include "platform/foundation/PicturesLocation.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr const char* kKey = "XDG_PICTURES_DIR";

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    // An empty value counts as unset.
    if (!value || !*value) {
        return std::nullopt;
    }
    return std::string(value);
}

// "/home/d/" and "/home/d" are one folder.
fs::path folderOf(const std::string& path) {
    // Appending an empty element adds the trailing separator, and lexically_normal folds "." and
    // doubled separators, so "/home/d" and "/home/d/" both become "/home/d/".
    return (fs::path(path) / "").lexically_normal();
}

bool isUsable(const std::string& value, const std::string& home) {
    // A relative value is rejected, and so is one naming the home folder itself.
    return fs::path(value).is_absolute() && folderOf(value) != folderOf(home);
}

// XDG_PICTURES_DIR="$HOME/Bilder" in user-dirs.dirs.
std::optional<std::string> fromUserDirs(const std::string& home) {
    auto config = environment("XDG_CONFIG_HOME");
    if (!config || !fs::path(*config).is_absolute()) {
        config = home + "/.config";
    }
    std::ifstream file(*config + "/user-dirs.dirs");
    std::string line;
    const std::string key = std::string(kKey) + "=";
    // A missing or unreadable file makes the first getline fail, so no value is found.
    while (std::getline(file, line)) {
        // Only a line with the key at its very first character counts; commented or indented lines
        // are skipped.
        if (line.rfind(key, 0) != 0) {
            continue;
        }
        // The first line with the key decides: an unusable value ends the search, and the caller
        // falls back to $HOME/Pictures.
        std::string value = line.substr(key.size());
        // Quotes are stripped only when both ends have one.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        if (value.rfind("$HOME", 0) == 0) {
            // "$HOME/Bilder" becomes the home folder followed by "/Bilder"; 5 is the length of
            // "$HOME".
            value = home + value.substr(5);
        }
        // Just $HOME means the user has no pictures folder.
        return isUsable(value, home) ? std::optional<std::string>(value) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> picturesLocation() {
    const auto home = environment("HOME");
    // With HOME unset, the variable is compared against an empty home, so any absolute path is
    // accepted.
    if (auto folder = environment(kKey); folder && isUsable(*folder, home.value_or(""))) {
        return folder;
    }
    if (!home) {
        return std::nullopt;
    }
    if (auto folder = fromUserDirs(*home)) {
        return folder;
    }
    // Returned without checking that the folder exists on disk.
    return *home + "/Pictures";
}

} // namespace platform
