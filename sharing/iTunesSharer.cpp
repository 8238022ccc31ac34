/*
 * Writes a shared item into the application's Documents folder on the storing_ serial queue and
 * reports back on the main queue. deliver() runs store() off the main thread. Then, on the main
 * queue, it calls done() or error() on the completion and posts
 * kDocumentsFolderUpdatedNotification whatever the result. store() takes the first payload
 * present, in the order image, PDF, zip, and names the file by the item's userInfo.
 */
#include "sharing/iTunesSharer.h"
#include "sharing/ProcessingManager.h"

#include "model/FilesUtils.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "sharing/ShareItem.h"
#include "sharing/SharingFileNames.h"

#include <filesystem>

namespace scribora {

namespace {} // namespace

const std::shared_ptr<iTunesSharer>& iTunesSharer::sharediTunesSharer() {
    // A heap-held shared_ptr that is never freed, so the reference handed out stays valid until
    // the process exits.
    static const auto* shared = new std::shared_ptr<iTunesSharer>(std::make_shared<iTunesSharer>());
    return *shared;
}

void iTunesSharer::deliver(const std::shared_ptr<ShareItem>& item,
                           const std::shared_ptr<ShareCompletion>& completion) {
    storing_.async([item, completion] {
        // A null item counts as a failed store. store() is static, so the block captures no
        // sharer.
        const bool stored = item && store(*item);
        platform::Dispatch::mainQueue().async([completion, stored] {
            if (stored) {
                platform::log("iTunesSharer: stored the shared file"); // its name carries the title
                completion->done();
            } else {
                completion->error();
            }
            platform::NotificationCenter::defaultCenter().postNotificationName(
                kDocumentsFolderUpdatedNotification);
        });
    });
}

bool iTunesSharer::store(const ShareItem& item) {
    // A missing userInfo, or one that SharingFileNames rejects, ends the share before any folder
    // is created.
    if (!item.userInfo() || !SharingFileNames::isPlainFileName(*item.userInfo())) {
        platform::log("iTunesSharer: the item has no usable file name");
        return false;
    }
    const auto folder = FilesUtils::getDocumentsFolder();
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const auto path = (std::filesystem::path(folder) / *item.userInfo()).string();
    if (item.imageToShare()) {
        // The name ends in ".jpg", so the data is JPEG; a second share of the
        // same page replaces the first.
        const auto bytes = item.imageToShare()->jpegData(ProcessingManager::kJpegQuality);
        return !bytes.empty() && platform::writeFileAtomically(path, bytes);
    }
    if (item.pdfToShare()) {
        return FilesUtils::copyFile(*item.pdfToShare(), path);
    }
    if (item.zipToShare()) {
        return FilesUtils::copyFile(*item.zipToShare(), path);
    }
    return false;
}

} // namespace scribora
