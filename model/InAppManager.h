#pragma once
// The pack catalogue: the paper packs that can be downloaded, in catalogue
// order. Read once, from the stored copy (Library/InAppData) when it can be
// read, else from the bundle's "InAppsList" resource; written back on every
// entry into the background and at termination, from a copy on a serial queue
// (the interface thread never waits for the disk). A pack is named installed
// only once its installation, files flushed, has ended, so the catalogue that
// names it is always written after them.

#include "platform/foundation/QueuedFileWriter.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace scribora {

class InAppObject;

class InAppManager {
public:
    // Made on first use; lives to the end of the process.
    static std::shared_ptr<InAppManager> sharedInAppManager();

    // Reads the catalogue now. A pack left downloading by an earlier run has
    // no download behind it any more and becomes not installed again.
    InAppManager();

    std::vector<std::shared_ptr<InAppObject>> getInAppList() const;
    // The first item whose category is `title`; null when the category is free.
    std::shared_ptr<InAppObject> getInAppObjectByTitle(const std::string& title) const;
    // Queues the stored catalogue's write, from the items as they are now;
    // logs "Store InApps to disk: Success"/"Error" once it has ended.
    void storeData();
    // Blocks until every write asked for so far has ended; false when the
    // last one failed (tests).
    bool waitUntilStored();

    static constexpr const char* kCatalogueResource = "InAppsList";

private:
    static std::vector<std::shared_ptr<InAppObject>> readResource();

    // The list never changes after reading; the lock guards the copy out.
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<InAppObject>> items_;
    std::shared_ptr<std::atomic<bool>> lastStoreFailed_ = std::make_shared<std::atomic<bool>>(false);
    platform::QueuedFileWriter writer_{"pack-catalogue"};
};

} // namespace scribora
