#include "sharing/PicturesFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace scribora {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) {
        return std::nullopt;
    }
    return std::string(value);
}

// XDG_PICTURES_DIR="$HOME/Bilder" in user-dirs.dirs.
std::optional<std::string> fromUserDirs(const std::string& home) {
    const auto config = environment("XDG_CONFIG_HOME").value_or(home + "/.config");
    std::ifstream file(config + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=";
    while (std::getline(file, line)) {
        if (line.rfind(key, 0) != 0) {
            continue;
        }
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        if (value.rfind("$HOME", 0) == 0) {
            value = home + value.substr(5);
        }
        // A value of just $HOME means the user has no pictures folder.
        if (value.empty() || !fs::path(value).is_absolute() || fs::path(value) == fs::path(home)) {
            return std::nullopt;
        }
        return value;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> PicturesFolder::picturesFolder() {
    if (auto folder = environment("XDG_PICTURES_DIR"); folder && fs::path(*folder).is_absolute()) {
        return folder;
    }
    const auto home = environment("HOME");
    if (!home) {
        return std::nullopt;
    }
    if (auto folder = fromUserDirs(*home)) {
        return folder;
    }
    return *home + "/Pictures";
}

std::optional<std::string> PicturesFolder::albumFolder() {
    const auto pictures = picturesFolder();
    if (!pictures) {
        return std::nullopt;
    }
    return (fs::path(*pictures) / kSubfolder).string();
}

std::string PicturesFolder::uniquePath(const std::string& folder, const std::string& name) {
    const fs::path base(name);
    const auto stem = base.stem().string();
    const auto extension = base.extension().string();
    fs::path candidate = fs::path(folder) / name;
    std::error_code ignored;
    for (int number = 2; fs::exists(candidate, ignored); ++number) {
        candidate = fs::path(folder) / (stem + " " + std::to_string(number) + extension);
    }
    return candidate.string();
}

} // namespace scribora
