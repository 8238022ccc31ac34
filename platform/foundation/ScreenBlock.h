#pragma once
// One "BlockScreen" and the "UnblockScreen" that ends it. The progress
// overlay a block raised is lifted by its own end and by no other work's:
// a save that finishes early must not uncover a notebook still opening.
// The handler of the two events (the application delegate) keeps the
// overlays by their block; an end of a block that is not up does nothing.

#include "platform/foundation/NotificationCenter.h"

#include <optional>
#include <string>

namespace platform {

class ScreenBlock {
public:
    ScreenBlock() = default; // blocks nothing

    // Posts "BlockScreen" with the label (none when empty) and a new block's number.
    static ScreenBlock begin(const std::string& label = {});
    // Posts "UnblockScreen" for this block, once; nothing when it blocks nothing.
    void end();
    bool isActive() const { return id_ != 0; }

    // What a "BlockScreen" notification carries: its label (empty for none)
    // and, when posted by a block, its number.
    static std::string labelOf(const Notification& notification);
    static std::optional<long long> idOf(const Notification& notification);

private:
    explicit ScreenBlock(long long id) : id_(id) {}

    long long id_ = 0;
};

} // namespace platform
