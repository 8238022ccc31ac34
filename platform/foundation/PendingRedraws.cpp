/*
 * Keeps holds as a plain counter; a release with none held is ignored rather than going negative.
 */
#include "platform/foundation/PendingRedraws.h"

namespace platform::pending_redraws {

namespace {
int held = 0;
} // namespace

void hold() {
    ++held;
}

void release() {
    if (held > 0) {
        --held;
    }
}

bool any() {
    return held > 0;
}

} // namespace platform::pending_redraws
