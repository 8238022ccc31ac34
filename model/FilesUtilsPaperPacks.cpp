// The paper-pack operations of FilesUtils: the paper folder Library/InApp,
// its category folders "NN_Title", unpacking pack archives into it, the
// listings of categories, papers and thumbnails, and the stored catalogue.

#include "model/FilesUtils.h"

#include "model/InAppObject.h"
#include "model/PackInstallation.h"
#include "platform/archive/ZipArchive.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileFlush.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotFound.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/StringFormat.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace scribora {

namespace {

// The bundle's archives, in the order they are unpacked.
constexpr const char* kBundleArchives[] = {
    "01_Basic",
    "02_Education",
    "03_Lifestyle",
    "04_Business",
    "05_Sports",
    "06_Games",
    "07_Music",
    "01_Basic_thumbs",
    "02_Education_thumbs",
    "03_Lifestyle_thumbs",
    "04_Business_thumbs",
    "05_Sports_thumbs",
    "06_Games_thumbs",
    "07_Music_thumbs",
    "08_Ruled Paper_thumbs",
    "09_Graph Paper_thumbs",
    "10_Photo Frames_thumbs",
    "11_Business Plus_thumbs",
    "12_Sports Coach_thumbs",
    "13_Paper Games_thumbs",
    "14_Music Pro_thumbs",
    "15_Music Extra_thumbs",
};

// Beside the paper folder, so that the final rename stays on one file system.
constexpr const char* kStagingFolderName = ".InApp-unpacking";
constexpr const char* kCatalogueFileName = "InAppData";
constexpr const char* kThumbMarker = "_thumb";
constexpr const char* kHighResolutionMarker = "@2x";
// Length of the "NN_" prefix of a category folder's name.
constexpr std::size_t kCategoryPrefixLength = 3;

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// Finder and archiver leftovers that are never papers.
bool isPackJunk(const std::string& path) {
    return contains(path, ".DS_Store") || contains(path, "__MACOSX");
}

// Logs what unpacking refused or failed; true when everything it accepted is in.
bool reportExtraction(const platform::ZipExtractResult& result, const std::string& archive) {
    for (const std::string& name : result.refused) {
        platform::log(
            platform::stringWithFormat("Unsafe entry skipped: %s in %s", name.c_str(), archive.c_str()));
    }
    if (!result.ok) {
        platform::log(
            platform::stringWithFormat("Can't unpack %s: %s", archive.c_str(), result.error.c_str()));
    }
    return result.ok;
}

// A whole positive number from the settings, or the default.
std::uint64_t limitSetting(const char* key, std::uint64_t fallback, std::uint64_t unit) {
    const auto text = platform::Settings::shared().stringForKey(key);
    if (!text) {
        return fallback * unit;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size() || value == 0 ||
        value > UINT64_MAX / unit) {
        platform::log(
            platform::stringWithFormat("Settings: \"%s\" is not a positive whole number; using %llu", key,
                                       static_cast<unsigned long long>(fallback)));
        return fallback * unit;
    }
    return value * unit;
}

// What one pack may unpack to; generous, so that only a crafted archive meets them.
platform::ZipLimits packLimits() {
    constexpr std::uint64_t kMegabyte = 1u << 20;
    platform::ZipLimits limits;
    limits.maxEntryBytes = limitSetting("packMaxEntryMegabytes", 64, kMegabyte);
    limits.maxTotalBytes = limitSetting("packMaxTotalMegabytes", 512, kMegabyte);
    limits.maxEntries = limitSetting("packMaxEntries", 10000, 1);
    return limits;
}

// A category folder's name as the catalogue gives it: two decimal digits,
// an underscore and a title ("01_Basic").
bool isCategoryFolderName(const std::string& name) {
    return name.size() > kCategoryPrefixLength && name[0] >= '0' && name[0] <= '9' && name[1] >= '0' &&
           name[1] <= '9' && name[2] == '_';
}

// What a pack's entries brought: the unpacked files, and the entries that lie
// in no category folder (never unpacked).
struct UnpackedPack {
    bool opened = false;
    platform::ZipExtractResult result;
    std::vector<std::string> outsideCategories;
};

UnpackedPack extractPack(const std::string& archivePath, const std::string& folder) {
    UnpackedPack pack;
    std::string error;
    auto archive = platform::ZipArchive::openFile(archivePath, &error);
    pack.opened = archive != nullptr;
    if (!archive) {
        platform::log(platform::stringWithFormat("Can't open %s: %s", archivePath.c_str(), error.c_str()));
        return pack;
    }
    archive->setLimits(packLimits());
    pack.result = archive->extractTo(folder, [&pack](const std::string& name) {
        if (isPackJunk(name)) {
            return false;
        }
        // A file at the top, or a folder like "C:", is no category.
        const std::size_t slash = name.find('/');
        if (slash == std::string::npos || !isCategoryFolderName(name.substr(0, slash))) {
            pack.outsideCategories.push_back(name);
            return false;
        }
        return true;
    });
    for (const std::string& name : pack.outsideCategories) {
        platform::log(platform::stringWithFormat("Entry outside a category folder skipped: %s in %s",
                                                 name.c_str(), archivePath.c_str()));
    }
    return pack;
}

enum class FlushBy { Tree, FileSystem };

// Flushes every unpacked file and folder, so that once moved into place no
// paper can turn out empty or short after a crash. The bundle's few hundred
// files take one sync of their file system rather than one wait each.
bool flushUnpacked(const std::string& staging, FlushBy by) {
    std::string error;
    if (!(by == FlushBy::Tree ? platform::flushFolderTree(staging, &error)
                              : platform::flushFileSystemOf(staging, &error))) {
        platform::log("Can't flush the unpacked papers: " + error);
        return false;
    }
    return true;
}

std::vector<std::string> categoryFileList(int index, bool thumbnails) {
    const std::vector<std::string> categories = FilesUtils::getCategoryFolders();
    if (index < 0 || static_cast<std::size_t>(index) >= categories.size()) {
        return {};
    }
    const std::string& folder = categories[static_cast<std::size_t>(index)];
    std::vector<std::string> paths;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        const std::string path = FilesUtils::joined(folder, name);
        // Judged by the entry's own name: the folders above it (the home
        // folder among them) may be called anything.
        std::error_code typeError;
        if (FilesUtils::isTemporaryFileName(name) || !it->is_regular_file(typeError) ||
            contains(name, kHighResolutionMarker)) {
            continue;
        }
        const bool isThumb = contains(name, kThumbMarker);
        if (thumbnails ? isThumb : (!isThumb && !isPackJunk(name))) {
            paths.push_back(path);
        }
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

} // namespace

void FilesUtils::createAllSubcategoriesForInApp() {
    const std::string paperFolder = inAppFolderPath();
    std::error_code error;
    if (fs::exists(fs::symlink_status(paperFolder, error))) {
        return;
    }
    // A staging folder left by an interrupted first start is started afresh.
    const std::string staging = FilesUtils::joined(getLibraryFolder(), kStagingFolderName);
    fs::remove_all(staging, error);
    for (const char* name : kBundleArchives) {
        const auto archive = platform::Bundle::mainBundle().pathForResource(name, "zip");
        if (!archive) {
            platform::log(platform::stringWithFormat("Can't find pack archive: %s.zip", name));
            continue;
        }
        reportExtraction(extractPack(*archive, staging).result, *archive);
    }
    // A damaged bundle does not mend itself, so what could be unpacked is kept.
    fs::create_directory(staging, error);
    if (!flushUnpacked(staging, FlushBy::FileSystem)) {
        return; // tried again at the next start
    }
    fs::rename(staging, paperFolder, error);
    if (error) {
        platform::log(platform::stringWithFormat("Can't move the paper folder into place: %s",
                                                 error.message().c_str()));
        return;
    }
    platform::flushFolder(getLibraryFolder());
}

bool FilesUtils::unzipInAppArchive(const std::string& path) {
    // Unpacked beside the paper folder (one file system, so the moves are
    // renames), and moved in only once the whole pack was accepted.
    const std::string pattern =
        FilesUtils::joined(getLibraryFolder(), std::string(kDownloadStagingPrefix) + "XXXXXX");
    std::string staging = pattern, aside = pattern;
    bool clean = ::mkdtemp(staging.data()) != nullptr && ::mkdtemp(aside.data()) != nullptr;
    if (!clean) {
        platform::log(platform::stringWithFormat("Can't create %s", pattern.c_str()));
    } else {
        const UnpackedPack pack = extractPack(path, staging);
        clean = pack.opened && reportExtraction(pack.result, path) && pack.result.refused.empty() &&
                pack.outsideCategories.empty() && !pack.result.written.empty() &&
                flushUnpacked(staging, FlushBy::Tree);
        std::string installError;
        if (clean && !installUnpackedPack(staging, getInAppFolder(), aside, installError)) {
            platform::log(platform::stringWithFormat("Can't move %s into the paper folder: %s", path.c_str(),
                                                     installError.c_str()));
            clean = false;
        }
    }
    for (const std::string& folder : {staging, aside}) {
        if (folder != pattern) {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    }
    std::error_code error;
    if (!fs::remove(path, error) || error) {
        if (!error) {
            error = std::make_error_code(std::errc::no_such_file_or_directory);
        }
        platform::log(platform::stringWithFormat("error: %s: %s", path.c_str(), error.message().c_str()));
    }
    return clean;
}

std::vector<std::string> FilesUtils::getCategoryFolders() {
    // Not getInAppFolder: a listing must not make an empty paper folder that
    // the first start would then trust.
    const std::string paperFolder = inAppFolderPath();
    std::vector<std::string> folders;
    std::error_code error;
    for (fs::directory_iterator it(paperFolder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        const std::string path = FilesUtils::joined(paperFolder, name);
        std::error_code typeError;
        if (!isPackJunk(name) && fs::is_directory(it->path(), typeError)) {
            folders.push_back(path);
        }
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}

std::vector<std::string> FilesUtils::getCategories() {
    std::vector<std::string> titles;
    for (const std::string& folder : getCategoryFolders()) {
        const std::string name = fs::path(folder).filename().string();
        titles.push_back(name.size() > kCategoryPrefixLength ? name.substr(kCategoryPrefixLength) : "");
    }
    return titles;
}

int FilesUtils::getCategoryIndexByTitle(const std::string& title) {
    const std::vector<std::string> titles = getCategories();
    const auto found = std::find(titles.begin(), titles.end(), title);
    return found == titles.end() ? platform::kNotFound : static_cast<int>(found - titles.begin());
}

std::vector<std::string> FilesUtils::getFilesListInCategory(int index) {
    return categoryFileList(index, false);
}

std::vector<std::string> FilesUtils::getThumbsFilesListInCategory(int index) {
    return categoryFileList(index, true);
}

platform::Image FilesUtils::getThumbItemAtPath(const std::string& path, double screenScale) {
    platform::Image image;
    if (screenScale >= 2) {
        // "x_thumb.png" has its sharper twin in "x_thumb@2x.png".
        const fs::path file(path);
        const fs::path twin =
            file.parent_path() / (file.stem().string() + kHighResolutionMarker + file.extension().string());
        image = platform::Image::fromFile(twin.string(), platform::ImageFormat::Png, 2.0);
    }
    if (image.isNull()) {
        image = platform::Image::fromFile(path, platform::ImageFormat::Png);
    }
    return image;
}

std::vector<platform::Image> FilesUtils::getThumbsItemsInCategory(int index, double screenScale) {
    std::vector<platform::Image> images;
    for (const std::string& path : getThumbsFilesListInCategory(index)) {
        platform::Image image = getThumbItemAtPath(path, screenScale);
        if (!image.isNull()) {
            images.push_back(std::move(image));
        }
    }
    return images;
}

std::optional<std::vector<std::shared_ptr<InAppObject>>> FilesUtils::getInAppObjects() {
    InAppObject::registerArchiveClass();
    const std::string path = inAppCatalogueFilePath();
    std::error_code error;
    if (!fs::exists(path, error)) {
        return std::nullopt;
    }
    const platform::UnarchiveResult result = platform::KeyedUnarchiver::unarchiveObjectWithFile(path);
    const auto& list = result.root.array();
    if (!result || !list) {
        platform::log("Can't read the stored pack catalogue");
        return std::nullopt;
    }
    std::vector<std::shared_ptr<InAppObject>> items;
    for (const platform::ArchiveValue& value : list->items) {
        auto item = value.objectAs<InAppObject>();
        if (!item) {
            platform::log("Can't read the stored pack catalogue");
            return std::nullopt;
        }
        items.push_back(std::move(item));
    }
    return items;
}

std::string FilesUtils::inAppCatalogueFilePath() {
    return FilesUtils::joined(FilesUtils::getLibraryFolder(), kCatalogueFileName);
}

std::optional<std::vector<std::uint8_t>>
FilesUtils::archivedInAppObjects(const std::vector<std::shared_ptr<InAppObject>>& list) {
    return platform::KeyedArchiver::archivedDataWithRootObject(platform::ArchiveValue::arrayOf(list));
}

} // namespace scribora
