/*
 * Keeps registrations as shared Entry records in a Registry that the centre owns through a
 * shared_ptr. Tokens and deliveries queued to the main loop hold that Registry only weakly, so
 * either may outlive the centre. A post copies the matching entries into a snapshot under the
 * mutex and then calls them without it, so handlers may add or remove observers. Removal clears an
 * entry's alive flag, so a snapshot already taken skips it. An entry whose weak owner has died
 * answers false and is pruned after the round.
 */
#include "platform/foundation/NotificationCenter.h"

#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace platform {

namespace {

struct Entry {
    std::uint64_t id;
    std::string name;
    const void* owner; // null for token registrations
    std::function<bool(const Notification&)> call;
    // Read by deliver without the mutex, while removeIf and deliver set it.
    std::atomic<bool> alive{true};
};

} // namespace

struct NotificationCenter::Registry {
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<Entry>> entries;
    // Starts at 1, so a token id of 0 means no registration.
    std::uint64_t nextId = 1;

    template <typename Predicate> void removeIf(Predicate predicate) {
        std::lock_guard lock(mutex);
        auto end = std::remove_if(entries.begin(), entries.end(), [&](const std::shared_ptr<Entry>& entry) {
            if (predicate(*entry)) {
                // A delivery in progress holds its own snapshot; this flag keeps it from calling.
                entry->alive = false;
                return true;
            }
            return false;
        });
        entries.erase(end, entries.end());
    }

    static void deliver(const std::shared_ptr<Registry>& registry, const Notification& notification) {
        std::vector<std::shared_ptr<Entry>> snapshot;
        {
            std::lock_guard lock(registry->mutex);
            for (const auto& entry : registry->entries) {
                if (entry->name == notification.name) {
                    // Taken in registration order, so observers are called in the order they
                    // registered; entries added after this point are not in the snapshot and first
                    // hear the next post.
                    snapshot.push_back(entry);
                }
            }
        }
        bool ownerGone = false;
        for (const auto& entry : snapshot) {
            if (!entry->alive) {
                continue;
            }
            // A false return comes from addObserver's wrapper once its weak owner has expired.
            if (!entry->call(notification)) {
                entry->alive = false;
                ownerGone = true;
            }
        }
        if (ownerGone) {
            // Pruned once after the round, taking the lock again, rather than while iterating the
            // snapshot.
            registry->removeIf([](const Entry& entry) { return !entry.alive; });
        }
    }
};

NotificationCenter& NotificationCenter::defaultCenter() {
    // Never destroyed: observers may unregister from static destructors.
    static NotificationCenter* center = new NotificationCenter();
    return *center;
}

NotificationCenter::NotificationCenter() : registry_(std::make_shared<Registry>()) {}

NotificationCenter::~NotificationCenter() = default;

ObserverToken NotificationCenter::addObserverForName(std::string name, Handler handler) {
    auto shared = std::make_shared<Handler>(std::move(handler));
    // The owner is null, so removeObserver never removes a token's entry; only the token's id
    // does.
    Id id = addEntry(std::move(name), nullptr, [shared](const Notification& notification) {
        if (*shared) {
            (*shared)(notification);
        }
        // Always true, so delivery never prunes a token's entry.
        return true;
    });
    return ObserverToken(registry_, id);
}

NotificationCenter::Id NotificationCenter::addEntry(std::string name, const void* owner,
                                                    std::function<bool(const Notification&)> call) {
    auto entry = std::make_shared<Entry>();
    entry->name = std::move(name);
    entry->owner = owner;
    entry->call = std::move(call);
    std::lock_guard lock(registry_->mutex);
    // The id is assigned under the same lock as the push, so ids are unique and rise in
    // registration order.
    entry->id = registry_->nextId++;
    registry_->entries.push_back(entry);
    return entry->id;
}

void NotificationCenter::removeObserver(const void* observer) {
    // A null observer would match every token registration, whose owner is null, so it is ignored.
    if (!observer) {
        return;
    }
    registry_->removeIf([observer](const Entry& entry) { return entry.owner == observer; });
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name) {
    if (!observer) {
        return;
    }
    registry_->removeIf(
        [observer, &name](const Entry& entry) { return entry.owner == observer && entry.name == name; });
}

void NotificationCenter::postNotificationName(const std::string& name, NotificationObject object) {
    Notification notification{name, std::move(object)};
    if (RunLoop::hasMain() && !RunLoop::main().isMainThread()) {
        // Observers touch what the user sees: deliver on the main thread.
        std::weak_ptr<Registry> weak = registry_;
        RunLoop::main().post([weak, notification = std::move(notification)] {
            // If the centre is gone before the main loop runs this, the registry has expired and
            // the post is dropped.
            if (auto registry = weak.lock()) {
                Registry::deliver(registry, notification);
            }
        });
        return;
    }
    // Without a main loop, or already on the main thread, the post is delivered at once on the
    // calling thread.
    Registry::deliver(registry_, notification);
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
    std::lock_guard lock(registry_->mutex);
    return std::count_if(registry_->entries.begin(), registry_->entries.end(),
                         [&name](const std::shared_ptr<Entry>& entry) { return entry->name == name; });
}

ObserverToken::ObserverToken(std::weak_ptr<NotificationCenter::Registry> registry, std::uint64_t id)
    : registry_(std::move(registry)), id_(id) {}

ObserverToken::~ObserverToken() {
    reset();
}

// The moved-from token is left with an empty weak pointer and id 0, so its destructor removes
// nothing.
ObserverToken::ObserverToken(ObserverToken&& other) noexcept
    : registry_(std::move(other.registry_)), id_(std::exchange(other.id_, 0)) {}

ObserverToken& ObserverToken::operator=(ObserverToken&& other) noexcept {
    if (this != &other) {
        reset();
        registry_ = std::move(other.registry_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void ObserverToken::reset() {
    // Nothing is removed when the centre is gone or the token is empty, but the token is emptied
    // either way.
    if (auto registry = registry_.lock(); registry && id_ != 0) {
        const auto id = id_;
        registry->removeIf([id](const Entry& entry) { return entry.id == id; });
    }
    registry_.reset();
    id_ = 0;
}

bool ObserverToken::isActive() const {
    auto registry = registry_.lock();
    if (!registry || id_ == 0) {
        return false;
    }
    std::lock_guard lock(registry->mutex);
    // A linear scan over every registration for this id.
    return std::any_of(registry->entries.begin(), registry->entries.end(),
                       [this](const std::shared_ptr<Entry>& entry) { return entry->id == id_; });
}

} // namespace platform
