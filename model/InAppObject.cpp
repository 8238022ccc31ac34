/*
 * Builds catalogue items from the bundled property-list dictionaries or from a keyed archive, and
 * writes them back under the same keys, so the two coder methods must stay in step. State changes
 * go through setState. It swaps the atomic state, logs an analytics event when the item first
 * becomes installed and posts the status notification with the item itself.
 */
#include "model/InAppObject.h"

#include "platform/services/Analytics.h"

#include "platform/foundation/ArchiveClassRegistry.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringFormat.h"

#include <mutex>

namespace scribora {

namespace {

constexpr const char* kStateKey = "State";
constexpr const char* kCategoryIDKey = "Category ID";
constexpr const char* kProductIDKey = "Product ID";
constexpr const char* kProductTitleKey = "Product Title";
constexpr const char* kProductDescriptionKey = "Product Description";
constexpr const char* kDownloadURLKey = "Download URL";

// Formatted with the product title to name the analytics event.
constexpr const char* kPurchaseEvent = "Купили %s";

std::string textFor(const platform::PlistValue& dictionary, const char* key) {
    const platform::PlistValue* value = dictionary.find(key);
    return value && value->isString() ? value->asString() : std::string();
}

} // namespace

std::shared_ptr<InAppObject> InAppObject::initWithDictionary(const platform::PlistValue& dictionary) {
    auto item = std::make_shared<InAppObject>();
    item->categoryID_ = textFor(dictionary, kCategoryIDKey);
    item->productID_ = textFor(dictionary, kProductIDKey);
    item->productTitle_ = textFor(dictionary, kProductTitleKey);
    item->productDescription_ = textFor(dictionary, kProductDescriptionKey);
    item->downloadPath_ = textFor(dictionary, kDownloadURLKey);
    return item;
}

void InAppObject::setState(std::int32_t state) {
    // exchange reads the former state and sets the new one in one step. Of two threads setting
    // Installed at once, only one sees a former state other than Installed and logs. For example,
    // Downloading (2) to Installed (3) logs once.
    const std::int32_t former = state_.exchange(state);
    // A pack counts as bought once; setting the same state again is no purchase.
    if (state == Installed && former != Installed) {
        platform::logAnalyticsEvent(platform::stringWithFormat(kPurchaseEvent, productTitle_.c_str()));
    }
    // shared_from_this needs the item to be owned by a shared_ptr, as both factories here make it.
    platform::NotificationCenter::defaultCenter().postNotificationName(kStatusChangedNotification,
                                                                       shared_from_this());
}

std::vector<std::string> InAppObject::archiveClassNames() const {
    // The first name is the one registerArchiveClass registers the reader under.
    return {"InAppObject", "NSObject"};
}

void InAppObject::encodeWithCoder(platform::KeyedArchiver& coder) const {
    // The keys written here are the ones initWithCoder reads; renaming one on either side alone
    // loses that field on reading.
    coder.encodeInt32(state_.load(), kStateKey);
    coder.encodeObject(categoryID_, kCategoryIDKey);
    coder.encodeObject(productID_, kProductIDKey);
    coder.encodeObject(productTitle_, kProductTitleKey);
    coder.encodeObject(productDescription_, kProductDescriptionKey);
    coder.encodeObject(downloadPath_, kDownloadURLKey);
}

std::shared_ptr<platform::Archivable> InAppObject::initWithCoder(platform::KeyedUnarchiver& coder) {
    auto item = std::make_shared<InAppObject>();
    // The state is taken as stored; absent texts become empty strings.
    item->state_ = coder.decodeInt32(kStateKey);
    item->categoryID_ = coder.decodeString(kCategoryIDKey).value_or("");
    item->productID_ = coder.decodeString(kProductIDKey).value_or("");
    item->productTitle_ = coder.decodeString(kProductTitleKey).value_or("");
    item->productDescription_ = coder.decodeString(kProductDescriptionKey).value_or("");
    item->downloadPath_ = coder.decodeString(kDownloadURLKey).value_or("");
    return item;
}

void InAppObject::registerArchiveClass() {
    static std::once_flag once;
    // call_once makes repeated or concurrent calls register the reader only once.
    std::call_once(once, [] {
        platform::ArchiveClassRegistry::shared().registerClass("InAppObject", &InAppObject::initWithCoder);
    });
}

} // namespace scribora
