#pragma once
// The buttons that carry the badge. Held weakly: a button its owner let go of
// is dropped by removeInvalidButton. A button registered twice is listed
// twice. The lock may be taken again by the thread holding it.

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {
class Button;
}

namespace scribora {

class ZorletButton {
public:
    void addButton(const std::shared_ptr<platform::Button>& button);
    // Drops the buttons no one else holds.
    void removeInvalidButton();
    // The live buttons, under the lock.
    void forEach(const std::function<void(platform::Button&)>& body);
    bool isEmpty();
    std::size_t count();

    std::recursive_mutex& lock() { return mutex_; }

private:
    std::recursive_mutex mutex_;
    std::vector<std::weak_ptr<platform::Button>> p_arrButton;
};

} // namespace scribora
