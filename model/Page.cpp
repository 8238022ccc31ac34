/*
 * Manages a page's elements, its thumbnail and its keyed archive. setPageImage caches the image
 * under the mutex, fixes the thumbnail's name and path, and queues the PNG write on the storage
 * queue; the queued task fulfils a promise when it finishes. readPageImage returns the cache, or
 * waits on that promise's future and then loads the file from the current Library folder.
 * getPageImage does the same and keeps what it loads. encodeWithCoder drops the cache and stores
 * the names, and initWithCoder reads them back.
 */
#include "model/Page.h"

#include "model/FilesUtils.h"
#include "model/RecordCoding.h"
#include "model/StorageQueue.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringFormat.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace scribora {

const char* const Page::kRemoveAllElementsNotification = "RemoveAllElements";

namespace {

constexpr const char* kClearPageKey = "ClearPage";
constexpr const char* kNoteIDKey = "NoteID";
constexpr const char* kElementsKey = "Elements";
constexpr const char* kImageFilePathKey = "ImageFilePath";
constexpr const char* kFileNameKey = "FileName";
constexpr const char* kCreatedDateKey = "CreatedDate";

// Whether a path names a thumbnail under the Library folder; a path read
// from an archive may name anything, and only our own files are deleted.
bool isThumbnailInLibrary(const std::string& path) {
    // Paths are compared lexically, so nothing on disk is read. With library "/L",
    // "/L/12.000000/Page_3.000000.jpg" gives "12.000000/Page_3.000000.jpg": two parts, so it
    // passes. "/Page_1.jpg" gives "../Page_1.jpg": also two parts, but it fails on the ".." check.
    const fs::path candidate = fs::path(path).lexically_normal();
    const fs::path library = fs::path(FilesUtils::getLibraryFolder()).lexically_normal();
    const fs::path relative = candidate.lexically_relative(library);
    auto parts = std::distance(relative.begin(), relative.end());
    return parts == 2 && *relative.begin() != ".." && relative.filename().string().rfind("Page_", 0) == 0;
}

void writeThumbnail(const platform::Image& image, const std::string& folder, const std::string& path,
                    const std::optional<std::string>& formerPath) {
    // A former file is deleted only when its path changed and it is our own thumbnail. Only a
    // reported error is logged, so an already missing file passes silently.
    if (formerPath && *formerPath != path && isThumbnailInLibrary(*formerPath)) {
        std::error_code error;
        if (!fs::remove(*formerPath, error) && error) {
            platform::log(platform::stringWithFormat("Can't delete the file: %s",
                                                     (*formerPath + ": " + error.message()).c_str()));
        }
    }
    const std::vector<std::uint8_t> png = image.pngData();
    std::error_code error;
    // A failed create is logged and the write is still tried; that write then fails and is logged
    // too.
    if (!fs::is_directory(folder, error)) {
        fs::create_directories(folder, error);
        if (error) {
            platform::log(platform::stringWithFormat("Can't create directory: %s",
                                                     (folder + ": " + error.message()).c_str()));
        }
    }
    // Empty PNG data counts as a failed write, so no empty file is left behind.
    if (png.empty() || !platform::writeFileAtomically(path, png)) {
        platform::log(platform::stringWithFormat("Can't write the thumbnail: %s", path.c_str()));
    }
}

} // namespace

void Page::setPageImage(const std::optional<platform::Image>& image) {
    std::optional<std::string> formerPath;
    const std::string folder = thumbnailFolder();
    const std::string name = thumbnailFileName();
    const std::string path = platform::stringWithFormat("%s/%s", folder.c_str(), name.c_str());
    // The task fulfils this promise, and its future is kept so readers can wait for the file.
    auto written = std::make_shared<std::promise<void>>();
    {
        std::lock_guard lock(thumbnailMutex_);
        pageImage_ = image;
        // Without an image, only the cache is cleared. The names and the last write's future stay
        // as they were, and nothing is queued.
        if (!image) {
            return;
        }
        // Kept so that the task can delete the old file once the path has changed.
        formerPath = imageFilePath_;
        // The names depend only on the identifier and the creation time, so
        // they are final before the write runs and an archive written after
        // this call holds them.
        fileName_ = name;
        imageFilePath_ = path;
        thumbnailWritten_ = written->get_future().share();
    }
    // The image is copied into the task, so a later setPageImage cannot change what this write
    // puts on disk.
    storageQueue().async([image = *image, folder, path, formerPath, written] {
        try {
            writeThumbnail(image, folder, path, formerPath);
        } catch (...) { // out of memory: no file, and a reader must not wait for ever
        }
        // This runs on success, failure and exception alike, so readPageImage never blocks for
        // ever.
        written->set_value();
    });
}

std::optional<platform::Image> Page::getPageImage() {
    std::optional<platform::Image> image = readPageImage();
    if (!image) {
        return std::nullopt;
    }
    std::lock_guard lock(thumbnailMutex_);
    // Another thread may have cached a newer image during the unlocked read; that image wins over
    // the loaded file.
    if (!pageImage_) {
        pageImage_ = image;
    }
    return pageImage_;
}

std::optional<platform::Image> Page::readPageImage() const {
    std::optional<std::string> name;
    std::shared_future<void> written;
    {
        std::lock_guard lock(thumbnailMutex_);
        if (pageImage_) {
            return pageImage_;
        }
        if (!imageFilePath_ || !fileName_) {
            return std::nullopt;
        }
        name = fileName_;
        written = thumbnailWritten_;
    }
    // The wait happens outside the lock, so setPageImage and other readers are not held up. A page
    // decoded from an archive has no future, so it skips the wait.
    if (written.valid()) {
        written.wait();
    }
    // Rebuilt from the current Library folder: the stored absolute path may
    // point into a home folder that has moved since.
    const std::optional<std::string> path = FilesUtils::pathForStoredName(thumbnailFolder(), *name);
    if (!path) {
        return std::nullopt;
    }
    platform::Image loaded = platform::Image::fromFile(*path, platform::ImageFormat::Png);
    if (loaded.isNull()) {
        return std::nullopt;
    }
    return loaded;
}

void Page::addElement(std::shared_ptr<StoreElement> element) {
    if (element) {
        elements_.push_back(std::move(element));
    }
}

void Page::removeElement(const std::shared_ptr<StoreElement>& element) {
    // Only the first matching pointer is removed.
    auto found = std::find(elements_.begin(), elements_.end(), element);
    if (found != elements_.end()) {
        elements_.erase(found);
    }
}

void Page::removeAllElements() {
    elements_.clear();
    platform::NotificationCenter::defaultCenter().postNotificationName(kRemoveAllElementsNotification);
}

std::optional<std::string> Page::imageFilePath() const {
    std::lock_guard lock(thumbnailMutex_);
    return imageFilePath_;
}

void Page::setImageFilePath(std::optional<std::string> path) {
    std::lock_guard lock(thumbnailMutex_);
    imageFilePath_ = std::move(path);
}

std::optional<std::string> Page::fileName() const {
    std::lock_guard lock(thumbnailMutex_);
    return fileName_;
}

void Page::setFileName(std::optional<std::string> name) {
    std::lock_guard lock(thumbnailMutex_);
    fileName_ = std::move(name);
}

std::string Page::thumbnailFolder() const {
    // The noteID uses "%f", so 12.5 becomes "12.500000".
    return platform::stringWithFormat("%s/%f", FilesUtils::getLibraryFolder().c_str(), noteID_);
}

std::string Page::thumbnailFileName() const {
    // A creation time of 1.5 s gives "Page_1.500000.jpg"; with no date the name uses 0.0.
    return platform::stringWithFormat("Page_%f.jpg",
                                      createdDate_ ? createdDate_->timeIntervalSince1970() : 0.0);
}

std::vector<std::string> Page::archiveClassNames() const {
    return {"Page", "NSObject"};
}

void Page::encodeWithCoder(platform::KeyedArchiver& coder) const {
    std::optional<std::string> imageFilePath;
    std::optional<std::string> fileName;
    {
        std::lock_guard lock(thumbnailMutex_);
        // The thumbnail lives in its file; a written page lets go of the cache.
        pageImage_.reset();
        imageFilePath = imageFilePath_;
        fileName = fileName_;
    }
    coder.encodeBool(clearPage_, kClearPageKey);
    coder.encodeDouble(noteID_, kNoteIDKey);
    coder.encodeObject(platform::ArchiveValue::arrayOf(elements_), kElementsKey);
    coder.encodeObject(imageFilePath, kImageFilePathKey);
    coder.encodeObject(fileName, kFileNameKey);
    coder.encodeObject(archivedDate(createdDate_), kCreatedDateKey);
}

std::shared_ptr<platform::Archivable> Page::initWithCoder(platform::KeyedUnarchiver& coder) {
    // thumbnailWritten_ stays empty on a decoded page, so its reads go straight to the file.
    auto page = std::make_shared<Page>();
    page->clearPage_ = coder.decodeBool(kClearPageKey);
    page->noteID_ = coder.decodeDouble(kNoteIDKey);
    page->elements_ = coder.decodeArrayOf<StoreElement>(kElementsKey);
    page->imageFilePath_ = coder.decodeString(kImageFilePathKey);
    page->fileName_ = coder.decodeString(kFileNameKey);
    page->createdDate_ = dateFromArchive(coder.decodeDate(kCreatedDateKey));
    return page;
}

} // namespace scribora
