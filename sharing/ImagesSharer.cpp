#include "sharing/ImagesSharer.h"
#include "sharing/ProcessingManager.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PrivateFiles.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "sharing/PicturesFolder.h"
#include "sharing/ShareItem.h"
#include "sharing/SharingFileNames.h"

#include <QBuffer>
#include <QImageReader>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace scribora {

namespace {

bool writeAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const auto n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        written += std::size_t(n);
    }
    return true;
}

// Writes the image under a name no file has: the bytes go to a temporary
// file, flushed, which is then linked under the final name (a link never
// replaces a file, so a name taken meanwhile moves on to the next one). The
// folder itself is flushed once, when the share ends.
bool saveUnder(const std::string& folder, const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const auto temporary = (std::filesystem::path(folder) / ".saving.tmp").string();
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    // The user's own pictures, outside our private home: modes as the user's mask gives them.
    ::fchmod(fd, 0644 & ~platform::userCreationMask());
    bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    for (int attempt = 0; written && attempt < 100; ++attempt) {
        const auto path = PicturesFolder::uniquePath(folder, name);
        if (::link(temporary.c_str(), path.c_str()) == 0) {
            ::unlink(temporary.c_str());
            return true;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    ::unlink(temporary.c_str());
    return false;
}

// The JPEG bytes of image `index` of the item, or empty when it cannot be
// loaded as an image.
std::vector<std::uint8_t> imageData(const ShareItem& item, int index) {
    if (item.imageToShare()) {
        return item.imageToShare()->jpegData(ProcessingManager::kJpegQuality);
    }
    const auto& path = item.filesToShare()[index];
    auto bytes = platform::readWholeFile(path).value_or(std::vector<std::uint8_t>());
    // The page files are JPEGs already: their header is checked, not the
    // whole image decoded again.
    QByteArray data =
        QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer, "jpeg");
    if (bytes.empty() || !reader.canRead() || !reader.size().isValid()) {
        return {};
    }
    return bytes;
}

enum class Saved { Written, Unreadable, Unwritten };

void flushFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

const std::shared_ptr<ImagesSharer>& ImagesSharer::sharedImagesSharer() {
    static const auto* shared = new std::shared_ptr<ImagesSharer>(std::make_shared<ImagesSharer>());
    return *shared;
}

void ImagesSharer::deliver(const std::shared_ptr<ShareItem>& item,
                           const std::shared_ptr<ShareCompletion>& completion) {
    item_ = item;
    completion_ = completion;
    ++generation_;
    currentIndex_ = 0;
    count_ = 0;
    if (item && item->imageToShare()) {
        count_ = 1;
    } else if (item && item->zipToShare()) {
        count_ = int(item->filesToShare().size());
    }
    const auto album = PicturesFolder::albumFolder();
    const bool albumReady = album && platform::createUserFolders(*album);
    if (count_ == 0 || !albumReady) {
        platform::log(count_ == 0 ? "ImagesSharer: the item holds no image"
                                  : "ImagesSharer: no pictures folder");
        count_ = 0;
    } else {
        folder_ = *album;
    }
    // Every report comes on a later turn of the loop, as the album's does.
    platform::RunLoop::main().post(
        platform::weakCall(weak_from_this(), [generation = generation_](ImagesSharer& self) {
            if (self.generation_ != generation) {
                return;
            }
            if (self.count_ == 0) {
                self.finish(false);
            } else {
                self.saveNext();
            }
        }));
}

void ImagesSharer::saveNext() {
    const bool last = currentIndex_ + 1 >= count_;
    saving_.async([weak = weak_from_this(), generation = generation_, item = item_, index = currentIndex_,
                   folder = folder_, name = fileName(currentIndex_), last] {
        const auto bytes = imageData(*item, index);
        const Saved saved = bytes.empty()                     ? Saved::Unreadable
                            : !saveUnder(folder, name, bytes) ? Saved::Unwritten
                                                              : Saved::Written;
        // The folder's new names, once the share ends.
        if (last || saved != Saved::Written) {
            flushFolder(folder);
        }
        platform::Dispatch::mainQueue().async([weak, generation, saved] {
            const auto self = weak.lock();
            if (!self || self->generation_ != generation || !self->completion_) {
                return;
            }
            if (saved != Saved::Written) {
                platform::log(saved == Saved::Unreadable ? kCantSaveImage
                                                         : "ImagesSharer: the image could not be written");
                self->finish(false);
                return;
            }
            if (++self->currentIndex_ >= self->count_) {
                self->finish(true);
                return;
            }
            self->saveNext();
        });
    });
}

std::string ImagesSharer::fileName(int index) const {
    const auto name = item_->userInfo().value_or("Page.jpg");
    const auto stem =
        std::filesystem::path(SharingFileNames::isPlainFileName(name) ? name : "Page.jpg").stem().string();
    if (item_->imageToShare()) {
        return stem + ".jpg";
    }
    return stem + " - " + std::filesystem::path(item_->filesToShare()[index]).stem().string() + ".jpg";
}

void ImagesSharer::finish(bool succeeded) {
    folder_.clear();
    auto completion = std::move(completion_);
    item_.reset();
    ++generation_;
    if (completion) {
        succeeded ? completion->done() : completion->error();
    }
}

void ImagesSharer::didAbandon() {
    folder_.clear();
    item_.reset();
    completion_.reset();
    ++generation_;
}

} // namespace scribora
