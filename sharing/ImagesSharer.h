#pragma once
// The photo-album destination: saves the page image, or each page JPEG of a
// notebook in page order, into the pictures folder's "Scribora" subfolder,
// each file written atomically under a name no other file has. The images
// are read, written and flushed one at a time on a serial queue, off the
// interface thread, and the report comes asynchronously, as an album's
// completion would. A PDF, or an item without images, is
// refused with the error handler (the album takes only images).

#include "platform/foundation/Dispatch.h"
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
    std::string fileName(int index) const;

    std::shared_ptr<ShareItem> item_;
    std::shared_ptr<ShareCompletion> completion_;
    std::string folder_;
    int count_ = 0;
    int currentIndex_ = 0;
    std::uint64_t generation_ = 0;
    platform::SerialQueue saving_{"pictures"};
};

} // namespace scribora
