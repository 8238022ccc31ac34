#pragma once
// The notification centre: named notifications with an object payload, posted
// and delivered on the main thread, synchronously, in the order observers
// registered.
//
// Observers are held weakly: either through an ObserverToken (unregisters
// when destroyed) or by a weak owner (skipped once the owner is gone). An
// observer removed while a notification is being delivered is not called
// after its removal; one added during delivery first hears the next post.
// A post from another thread is handed to the main loop and delivered there.

#include "platform/foundation/NotificationObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace platform {

struct Notification {
    std::string name;
    NotificationObject object;
};

class ObserverToken;

class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // Calls `handler` for every `name` posted while the token lives.
    [[nodiscard]] ObserverToken addObserverForName(std::string name, Handler handler);

    // Calls `selector` on the observer for every `name` posted, as long as
    // the observer lives. `selector` is a member function taking the
    // notification, or a callable taking (T&, const Notification&).
    template <typename T, typename Selector>
    void addObserver(const std::shared_ptr<T>& observer, Selector selector, std::string name);

    // Removes every registration of the observer (for any name), or only
    // those for `name`. Safe from the observer's destructor.
    void removeObserver(const void* observer);
    void removeObserver(const void* observer, const std::string& name);

    void postNotificationName(const std::string& name, NotificationObject object = {});

    // Live registrations for `name` (pruned of observers that are gone).
    std::size_t observerCount(const std::string& name) const;

private:
    friend class ObserverToken;
    struct Registry;
    using Id = std::uint64_t;

    Id addEntry(std::string name, const void* owner, std::function<bool(const Notification&)> call);
    void deliver(const Notification& notification);

    std::shared_ptr<Registry> registry_;
};

// Unregisters its observer when destroyed or reset. Movable, not copyable.
class ObserverToken {
public:
    ObserverToken() = default;
    ~ObserverToken();
    ObserverToken(ObserverToken&& other) noexcept;
    ObserverToken& operator=(ObserverToken&& other) noexcept;
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;

    void reset();
    bool isActive() const;

private:
    friend class NotificationCenter;
    ObserverToken(std::weak_ptr<NotificationCenter::Registry> registry, std::uint64_t id);

    std::weak_ptr<NotificationCenter::Registry> registry_;
    std::uint64_t id_ = 0;
};

template <typename T, typename Selector>
void NotificationCenter::addObserver(const std::shared_ptr<T>& observer, Selector selector,
                                     std::string name) {
    static_assert(std::is_invocable_v<Selector&, T&, const Notification&>,
                  "selector must take (T&, const Notification&) or be a member function of T");
    std::weak_ptr<T> weak = observer;
    // Returns false once the observer is gone, so the entry can be dropped.
    addEntry(std::move(name), observer.get(), [weak, selector](const Notification& notification) mutable {
        auto strong = weak.lock();
        if (!strong) {
            return false;
        }
        std::invoke(selector, *strong, notification);
        return true;
    });
}

// Posts on the default center.
inline void postNotification(const std::string& name, NotificationObject object = {}) {
    NotificationCenter::defaultCenter().postNotificationName(name, std::move(object));
}

} // namespace platform
