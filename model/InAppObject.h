#pragma once
// One paper pack of the catalogue: the category it fills, its product texts,
// where its archive is downloaded from and whether it is installed. Kept in
// the stored catalogue (Library/InAppData) as a keyed-archive object.

#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/Plist.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class KeyedUnarchiver;
}

namespace scribora {

class InAppObject : public platform::Archivable, public std::enable_shared_from_this<InAppObject> {
public:
    enum State : std::int32_t { NotInstalled = 0, Downloading = 2, Installed = 3 };

    // Posted with the item on every setState.
    static constexpr const char* kStatusChangedNotification = "InAppObjectStatusChanged";

    // From a dictionary of the catalogue resource; a missing or non-text key
    // leaves its field empty. The new item is not installed.
    static std::shared_ptr<InAppObject> initWithDictionary(const platform::PlistValue& dictionary);

    const std::string& categoryID() const { return categoryID_; }
    const std::string& productID() const { return productID_; }
    const std::string& productTitle() const { return productTitle_; }
    const std::string& productDescription() const { return productDescription_; }
    const std::string& downloadPath() const { return downloadPath_; }
    std::int32_t state() const { return state_.load(); }

    // The texts are set before the item is shared between threads.
    void setCategoryID(std::string value) { categoryID_ = std::move(value); }
    void setProductID(std::string value) { productID_ = std::move(value); }
    void setProductTitle(std::string value) { productTitle_ = std::move(value); }
    void setProductDescription(std::string value) { productDescription_ = std::move(value); }
    void setDownloadPath(std::string value) { downloadPath_ = std::move(value); }

    // On the main thread. Posts the status event even when the state stays;
    // the purchase event only when the state becomes installed.
    void setState(std::int32_t state);

    // Keyed archive (class name "InAppObject").
    std::vector<std::string> archiveClassNames() const override;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    static std::shared_ptr<platform::Archivable> initWithCoder(platform::KeyedUnarchiver& coder);
    static void registerArchiveClass();

private:
    std::string categoryID_;
    std::string productID_;
    std::string productTitle_;
    std::string productDescription_;
    std::string downloadPath_;
    // Read by the store's listing threads while the main thread changes it.
    std::atomic<std::int32_t> state_{NotInstalled};
};

} // namespace scribora
