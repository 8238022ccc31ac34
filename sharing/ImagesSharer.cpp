#include "sharing/ImagesSharer.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Image.h"
#include "sharing/PicturesFolder.h"
#include "sharing/ShareItem.h"
#include "sharing/SharingFileNames.h"

#include <QBuffer>
#include <QImageReader>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace scribora {

namespace {

constexpr double kJpegQuality = 1.0;

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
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
    std::error_code error;
    if (album) {
        std::filesystem::create_directories(*album, error);
    }
    if (count_ == 0 || !album || error) {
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
    const auto bytes = imageData(currentIndex_);
    if (bytes.empty()) {
        platform::log(kCantSaveImage);
        finish(false);
        return;
    }
    const auto path = PicturesFolder::uniquePath(folder_, fileName(currentIndex_));
    if (!platform::writeFileAtomically(path, bytes)) {
        platform::log("ImagesSharer: the image could not be written");
        finish(false);
        return;
    }
    ++currentIndex_;
    if (currentIndex_ >= count_) {
        finish(true);
        return;
    }
    platform::RunLoop::main().post(
        platform::weakCall(weak_from_this(), [generation = generation_](ImagesSharer& self) {
            if (self.generation_ == generation && self.completion_) {
                self.saveNext();
            }
        }));
}

std::vector<std::uint8_t> ImagesSharer::imageData(int index) const {
    if (item_->imageToShare()) {
        return item_->imageToShare()->jpegData(kJpegQuality);
    }
    const auto& path = item_->filesToShare()[index];
    auto bytes = readFile(path);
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
    auto completion = std::move(completion_);
    item_.reset();
    ++generation_;
    if (completion) {
        succeeded ? completion->done() : completion->error();
    }
}

void ImagesSharer::didAbandon() {
    item_.reset();
    completion_.reset();
    ++generation_;
}

} // namespace scribora
