/*
 * Drives pack downloads. downloadItem records the item under its destination file, marks it
 * downloading and queues the request. The queue's handlers, bound in create through weak pointers,
 * call requestFinished, requestFailed and queueFinished. A finished download is unzipped on the
 * installs_ serial queue, and the result returns to the main queue for installEnded. installEnded
 * takes the item out of the map, sets its final state and posts the ended notification. A failure
 * does the same at once with NotInstalled. Each of these callbacks clears queueStarted_ when it
 * finds no requests left.
 */
#include "model/DownloadManager.h"

#include "model/FilesUtils.h"
#include "model/InAppObject.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/StringFormat.h"
#include "platform/net/DownloadQueue.h"
#include "platform/net/Url.h"

namespace scribora {

namespace {

constexpr const char* kDownloadsFolderName = "Packs";
constexpr const char* kBundlePacksFolder = "packs";

// The one place the downloader reports to the screens, which tell the user.
void postDownloadEnded(bool installed) {
    platform::NotificationCenter::defaultCenter().postNotificationName(
        DownloadManager::kDownloadEndedNotification, installed);
}

bool hasScheme(const std::string& address) {
    return address.find("://") != std::string::npos;
}

std::string packHostUrl() {
    // With no host setting, packs are read from the bundle's own packs folder through a file URL.
    const std::string host = platform::Settings::shared().stringForKey(DownloadManager::kPackHostSetting, "");
    if (host.empty()) {
        return platform::fileUrlFromPath(platform::Bundle::mainBundle().bundlePath() + "/" +
                                         kBundlePacksFolder);
    }
    return platform::serviceBaseUrl(host);
}

std::string describeFailure(const platform::DownloadResult& result) {
    if (result.status != 0) {
        // An error "timed out" with status 404 reads "timed out (HTTP 404)"; a status of 0 leaves
        // the error text alone.
        return platform::stringWithFormat("%s (HTTP %ld)", result.error.c_str(), result.status);
    }
    return result.error;
}

} // namespace

std::shared_ptr<DownloadManager> DownloadManager::sharedDownloadManager() {
    // Never destroyed: its queue's threads must not be joined during exit.
    static const auto* instance = new std::shared_ptr<DownloadManager>(create());
    return *instance;
}

std::shared_ptr<DownloadManager> DownloadManager::create() {
    // Built with new because the constructor is private and std::make_shared cannot reach it.
    std::shared_ptr<DownloadManager> manager(new DownloadManager());
    const std::weak_ptr<DownloadManager> weak = manager;
    // The queue belongs to the manager, so its handlers hold the manager weakly; a strong capture
    // would keep each alive through the other.
    manager->queue_->setFinishedHandler([weak](const platform::DownloadResult& result) {
        if (auto self = weak.lock()) {
            self->requestFinished(result);
        }
    });
    manager->queue_->setFailedHandler([weak](const platform::DownloadResult& result) {
        if (auto self = weak.lock()) {
            self->requestFailed(result);
        }
    });
    manager->queue_->setQueueFinishedHandler([weak] {
        if (auto self = weak.lock()) {
            self->queueFinished();
        }
    });
    return manager;
}

DownloadManager::DownloadManager()
    : queue_(std::make_unique<platform::DownloadQueue>(kRequestTimeout, kConcurrentDownloads)),
      installs_("pack-install") {}

DownloadManager::~DownloadManager() = default;

std::string DownloadManager::getDownloadsFolder() {
    // The folder is made on first use; createFolder's false for an existing folder is ignored.
    const std::string folder =
        platform::stringWithFormat("%s/%s", FilesUtils::getCachesFolder().c_str(), kDownloadsFolderName);
    FilesUtils::createFolder(folder);
    return folder;
}

std::string DownloadManager::resolvedDownloadUrl(const std::string& downloadPath) {
    if (hasScheme(downloadPath)) {
        return downloadPath;
    }
    return platform::urlByAppendingPath(packHostUrl(), downloadPath);
}

void DownloadManager::downloadItem(const std::shared_ptr<InAppObject>& item) {
    if (!item) {
        return;
    }
    platform::log(platform::stringWithFormat("item file path: %s", item->downloadPath().c_str()));
    // The product identifier names a file; encoded, it can never name another folder.
    const std::string destination =
        platform::stringWithFormat("%s/%s.zip", getDownloadsFolder().c_str(),
                                   platform::percentEncodePathComponent(item->productID()).c_str());
    // Duplicates are found by destination, so a second item with the same product identifier is
    // dropped while the first is running.
    if (itemsByDestination_.count(destination) != 0) {
        platform::log(platform::stringWithFormat("Already downloading: %s", item->productID().c_str()));
        return;
    }
    // Marked before queuing, so the state is already Downloading when any handler runs.
    item->setState(InAppObject::Downloading);
    itemsByDestination_[destination] = item;
    queue_->addRequest(resolvedDownloadUrl(item->downloadPath()), destination);
    queueStarted_ = true;
}

// An unknown destination yields nullptr, and callers then change no item.
std::shared_ptr<InAppObject> DownloadManager::takeItem(const std::string& destination) {
    const auto found = itemsByDestination_.find(destination);
    if (found == itemsByDestination_.end()) {
        return nullptr;
    }
    auto item = found->second;
    itemsByDestination_.erase(found);
    return item;
}

void DownloadManager::requestFinished(const platform::DownloadResult& result) {
    if (queue_->requestsCount() == 0) {
        queueStarted_ = false;
    }
    // Unpacked, flushed and moved in on the install queue, never on the
    // interface thread; the item stays downloading until it has ended.
    installs_.async([weak = weak_from_this(), result] {
        const bool installed = FilesUtils::unzipInAppArchive(result.destinationPath);
        // Back on the main queue before installEnded touches the map and the item.
        platform::Dispatch::mainQueue().async([weak, result, installed] {
            if (auto self = weak.lock()) {
                self->installEnded(result, installed);
            }
        });
    });
}

void DownloadManager::installEnded(const platform::DownloadResult& result, bool installed) {
    // Installed only when every paper of the pack is in the paper folder.
    auto item = takeItem(result.destinationPath);
    if (item) {
        item->setState(installed ? InAppObject::Installed : InAppObject::NotInstalled);
    }
    if (!installed) {
        platform::log(
            platform::stringWithFormat("Request failed: damaged pack archive from %s", result.url.c_str()));
    }
    // Posted even when no item was found for the destination.
    postDownloadEnded(installed);
}

void DownloadManager::requestFailed(const platform::DownloadResult& result) {
    if (queue_->requestsCount() == 0) {
        queueStarted_ = false;
    }
    if (auto item = takeItem(result.destinationPath)) {
        item->setState(InAppObject::NotInstalled);
    }
    platform::log(platform::stringWithFormat("Request failed: %s", describeFailure(result).c_str()));
    // A failure posts false, just as a failed unpacking does.
    postDownloadEnded(false);
}

void DownloadManager::queueFinished() {
    if (queue_->requestsCount() == 0) {
        queueStarted_ = false;
    }
    platform::log("Queue finished");
}

} // namespace scribora
