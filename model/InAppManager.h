#pragma once
// The pack catalogue: the paper packs that can be downloaded, in catalogue
// order. Read once, from the stored copy (Library/InAppData) when it can be
// read, else from the bundle's "InAppsList" resource; written back on every
// entry into the background and at termination.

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
    // Writes the stored catalogue; logs "Store InApps to disk: Success"/"Error".
    bool storeData() const;

    static constexpr const char* kCatalogueResource = "InAppsList";

private:
    static std::vector<std::shared_ptr<InAppObject>> readResource();

    // The list never changes after reading; the lock guards the copy out.
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<InAppObject>> items_;
};

} // namespace scribora
