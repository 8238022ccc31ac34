#pragma once
// Downloads paper packs: one download queue, the item of each running
// download by its destination, and the pack's state as it goes (2 while
// downloading, 3 once unpacked, 0 again on failure). A downloaded pack is
// unpacked, flushed and moved in on a serial queue of its own, off the
// interface thread. Each download's end is posted for the screens to tell
// the user (kDownloadEndedNotification). Pack addresses in the catalogue are
// relative to the "packHost" setting, which defaults to the bundle's own
// folder of packs, so a fresh install works without a network.

#include "platform/foundation/Dispatch.h"

#include <map>
#include <memory>
#include <string>

namespace platform {
class DownloadQueue;
struct DownloadResult;
} // namespace platform

namespace scribora {

class InAppObject;

class DownloadManager : public std::enable_shared_from_this<DownloadManager> {
public:
    // Made on first use; lives to the end of the process.
    static std::shared_ptr<DownloadManager> sharedDownloadManager();
    // A downloader of its own (tests, tools); handlers run on the main loop.
    static std::shared_ptr<DownloadManager> create();
    ~DownloadManager();

    // On the main thread, for an item that is not installed. A pack already
    // downloading is not asked for twice.
    void downloadItem(const std::shared_ptr<InAppObject>& item);

    // YES while the queue has been started and requests are pending.
    bool isQueueStarted() const { return queueStarted_; }

    // Caches/Packs: kept apart from Caches/Temp, which every sharing run empties.
    static std::string getDownloadsFolder();
    // A catalogue address joined to the pack host; a full URL stays as it is.
    static std::string resolvedDownloadUrl(const std::string& downloadPath);

    // Posted on the main thread when a download ends; its object is true when
    // the pack was installed, false when the download or the unpacking failed.
    static constexpr const char* kDownloadEndedNotification = "PackDownloadEnded";
    static constexpr const char* kPackHostSetting = "packHost";
    static constexpr double kRequestTimeout = 60;
    static constexpr std::size_t kConcurrentDownloads = 2;

private:
    DownloadManager();

    void requestFinished(const platform::DownloadResult& result);
    void installEnded(const platform::DownloadResult& result, bool installed);
    void requestFailed(const platform::DownloadResult& result);
    void queueFinished();
    // The item of a download, taken out of the map.
    std::shared_ptr<InAppObject> takeItem(const std::string& destination);

    std::unique_ptr<platform::DownloadQueue> queue_;
    // One pack at a time: unpacked, flushed and moved into the paper folder.
    platform::SerialQueue installs_;
    std::map<std::string, std::shared_ptr<InAppObject>> itemsByDestination_;
    bool queueStarted_ = false;
};

} // namespace scribora
