/*
 * Keeps one process-wide catalogue of packs. The constructor loads the stored copy or, failing
 * that, the bundled resource, and resets packs left downloading. After that the list is only read,
 * under a lock that guards each copy handed out. storeData encodes the current items on the
 * caller's thread and hands the bytes to a queued writer. The writer's completion records the
 * outcome in a shared flag, which waitUntilStored reads once the queue has drained.
 */
#include "model/InAppManager.h"

#include "model/FilesUtils.h"
#include "model/InAppObject.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/StringFormat.h"

namespace scribora {

std::shared_ptr<InAppManager> InAppManager::sharedInAppManager() {
    // Never destroyed: items may still be read while the process winds down.
    static const auto* instance = new std::shared_ptr<InAppManager>(std::make_shared<InAppManager>());
    return *instance;
}

InAppManager::InAppManager() {
    if (auto stored = FilesUtils::getInAppObjects()) {
        items_ = std::move(*stored);
    } else {
        items_ = readResource();
    }
    for (const auto& item : items_) {
        // Each reset goes through setState, so it posts the status notification while the manager
        // is still being built.
        if (item->state() == InAppObject::Downloading) {
            item->setState(InAppObject::NotInstalled);
        }
    }
}

std::vector<std::shared_ptr<InAppObject>> InAppManager::readResource() {
    std::vector<std::shared_ptr<InAppObject>> items;
    const auto path = platform::Bundle::mainBundle().pathForResource(kCatalogueResource, "plist");
    if (!path) {
        platform::log(platform::stringWithFormat("Can't find the resource %s", kCatalogueResource));
        return items;
    }
    const platform::PlistResult result = platform::Plist::readFile(*path);
    // A missing file, or one whose root is not an array, gives an empty catalogue.
    if (!result || !result.value->isArray()) {
        platform::log(platform::stringWithFormat("Can't read the resource %s", kCatalogueResource));
        return items;
    }
    for (const platform::PlistValue& entry : result.value->asArray()) {
        // Entries that are not dictionaries are skipped, so the catalogue can be shorter than the
        // array.
        if (entry.isDictionary()) {
            items.push_back(InAppObject::initWithDictionary(entry));
        }
    }
    return items;
}

std::vector<std::shared_ptr<InAppObject>> InAppManager::getInAppList() const {
    std::lock_guard lock(mutex_);
    return items_;
}

std::shared_ptr<InAppObject> InAppManager::getInAppObjectByTitle(const std::string& title) const {
    std::lock_guard lock(mutex_);
    for (const auto& item : items_) {
        // Matches on the category, not the product title; the first match in catalogue order wins.
        if (item->categoryID() == title) {
            return item;
        }
    }
    return nullptr;
}

void InAppManager::storeData() {
    // Encoded here, as the items are now (cheap: a few dozen small objects).
    auto bytes = FilesUtils::archivedInAppObjects(getInAppList());
    writer_.write(
        FilesUtils::inAppCatalogueFilePath(), [bytes = std::move(bytes)] { return bytes; },
        [failed = lastStoreFailed_](bool stored) {
            failed->store(!stored);
            platform::log(
                platform::stringWithFormat("Store InApps to disk: %s", stored ? "Success" : "Error"));
        });
}

bool InAppManager::waitUntilStored() {
    writer_.waitUntilEnded();
    return !lastStoreFailed_->load();
}

} // namespace scribora
