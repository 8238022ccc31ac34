#pragma once
// The photo-album destination: saves the page image, or each page JPEG of a
// notebook in page order, into the pictures folder's "Scribora" subfolder,
// each file written atomically under a name no other file has. One image is
// saved per turn of the main run loop and the report comes asynchronously,
// as an album's completion would. A PDF, or an item without images, is
// refused with the error handler (the album takes only images).

#include "platform/foundation/RunLoop.h"
#include "sharing/SharingDestination.h"

#include <vector>

namespace scribora {

class ImagesSharer : public SharingDestination, public std::enable_shared_from_this<ImagesSharer> {
public:
    static constexpr const char* kCantSaveImage = "Can't save image...";

    static const std::shared_ptr<ImagesSharer>& sharedImagesSharer();

    // The images saved by the running share so far.
    int currentIndex() const { return currentIndex_; }
    int count() const { return count_; }

protected:
    void deliver(const std::shared_ptr<ShareItem>& item,
                 const std::shared_ptr<ShareCompletion>& completion) override;
    void didAbandon() override;

private:
    void saveNext();
    void finish(bool succeeded);
    // The JPEG bytes of image `index` of the item, or empty when it cannot
    // be loaded as an image.
    std::vector<std::uint8_t> imageData(int index) const;
    std::string fileName(int index) const;

    std::shared_ptr<ShareItem> item_;
    std::shared_ptr<ShareCompletion> completion_;
    std::string folder_;
    int count_ = 0;
    int currentIndex_ = 0;
    std::uint64_t generation_ = 0;
};

} // namespace scribora
