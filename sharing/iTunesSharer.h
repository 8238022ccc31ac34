#pragma once
// The file-sharing destination: puts the shared file into the application's
// own Documents folder (under its home, never the user's ~/Documents), named
// by the item's userInfo. A page image goes in as JPEG data; a PDF or zip is
// copied, and a copy never replaces a file of the same name (that share
// fails). The file is written on a serial queue, off the interface thread;
// the answer, and "DocumentsFolderUpdated" after every share whatever its
// result, come on the main loop once it is in place.

#include "platform/foundation/Dispatch.h"
#include "sharing/SharingDestination.h"

namespace scribora {

class iTunesSharer : public SharingDestination {
public:
    static constexpr const char* kDocumentsFolderUpdatedNotification = "DocumentsFolderUpdated";

    static const std::shared_ptr<iTunesSharer>& sharediTunesSharer();

protected:
    void deliver(const std::shared_ptr<ShareItem>& item,
                 const std::shared_ptr<ShareCompletion>& completion) override;

private:
    static bool store(const ShareItem& item);

    platform::SerialQueue storing_{"documents"};
};

} // namespace scribora
