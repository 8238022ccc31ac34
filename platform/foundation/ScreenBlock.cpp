/*
 * Numbers each screen block, posts the "BlockScreen" and "UnblockScreen" notifications that carry
 * its number and label, and reads those fields back from a received notification.
 */
#include "platform/foundation/ScreenBlock.h"

namespace platform {

namespace {
constexpr const char* kLabelKey = "Label";
constexpr const char* kBlockKey = "Block";
long long lastBlock = 0; // main thread only
} // namespace

ScreenBlock ScreenBlock::begin(const std::string& label) {
    // Numbers start at 1, so an id of 0 marks a value that blocks nothing.
    const ScreenBlock block(++lastBlock);
    NotificationDictionary object{{kBlockKey, NotificationObject(block.id_)}};
    if (!label.empty()) {
        object.emplace(kLabelKey, NotificationObject(label));
    }
    postNotification("BlockScreen", NotificationObject(std::move(object)));
    return block;
}

void ScreenBlock::end() {
    if (id_ == 0) {
        return;
    }
    const long long id = id_;
    // Cleared before posting, so a second end() on this object posts nothing.
    id_ = 0;
    postNotification("UnblockScreen",
                     NotificationObject(NotificationDictionary{{kBlockKey, NotificationObject(id)}}));
}

std::string ScreenBlock::labelOf(const Notification& notification) {
    const auto& object = notification.object;
    // A notification whose object is a bare string takes that string as its label.
    if (object.kind() == NotificationObject::Kind::String) {
        return object.asString();
    }
    return object.objectForKey(kLabelKey).asString();
}

std::optional<long long> ScreenBlock::idOf(const Notification& notification) {
    const auto& id = notification.object.objectForKey(kBlockKey);
    if (id.kind() == NotificationObject::Kind::Number) {
        return static_cast<long long>(id.asNumber());
    }
    return std::nullopt;
}

} // namespace platform
