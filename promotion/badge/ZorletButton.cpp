/*
 * Keeps the badge's buttons as weak references behind one recursive mutex, and every method takes
 * that lock. The calls can therefore be nested inside a caller that already holds lock().
 */
#include "promotion/badge/ZorletButton.h"

#include "platform/ui/Button.h"

#include <algorithm>

namespace scribora {

void ZorletButton::addButton(const std::shared_ptr<platform::Button>& button) {
    std::lock_guard guard(mutex_);
    p_arrButton.push_back(button);
}

void ZorletButton::removeInvalidButton() {
    std::lock_guard guard(mutex_);
    // A dead button's subviews went with it; only the entry is left to drop.
    std::erase_if(p_arrButton,
                  [](const std::weak_ptr<platform::Button>& button) { return button.expired(); });
}

void ZorletButton::forEach(const std::function<void(platform::Button&)>& body) {
    std::lock_guard guard(mutex_);
    // The list is copied before the loop. A body that registers or drops buttons here again (the
    // lock is recursive) does not disturb the iteration.
    const auto buttons = p_arrButton;
    for (const auto& weak : buttons) {
        if (auto button = weak.lock()) {
            body(*button);
        }
    }
}

bool ZorletButton::isEmpty() {
    return count() == 0;
}

std::size_t ZorletButton::count() {
    std::lock_guard guard(mutex_);
    return p_arrButton.size();
}

} // namespace scribora
