/*
 * Resolves the app's album folder under the user's pictures folder and picks file names there that
 * clash with no existing file.
 */
#include "sharing/PicturesFolder.h"

#include "platform/foundation/PicturesLocation.h"

#include <filesystem>

namespace scribora {

namespace fs = std::filesystem;

std::optional<std::string> PicturesFolder::albumFolder() {
    const auto pictures = platform::picturesLocation();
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
    // With "Page.jpg" and "Page 2.jpg" present, the loop returns "Page 3.jpg"; an existence check
    // that fails counts as a free name.
    for (int number = 2; fs::exists(candidate, ignored); ++number) {
        candidate = fs::path(folder) / (stem + " " + std::to_string(number) + extension);
    }
    return candidate.string();
}

} // namespace scribora
