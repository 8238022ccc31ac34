#pragma once
// One entry of the secret store held in memory. It is read once, through
// the keyring lane, the first time it is asked for; until that answer has
// come the entry holds nothing and is not loaded. When the keyring does not
// answer in time the entry counts as loaded and holding nothing, until the
// keyring's late answer comes: that one is taken (unless a store or forget
// came first) and kLateSecretNotification is posted when it holds something,
// so that what shows the entry can draw it again. Every store and forget
// changes the memory at once and is written through the lane. Main thread
// only.

#include "platform/foundation/NotificationCenter.h"
#include "platform/security/SecretStoreQueue.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Posted when an entry's value came from the keyring after its time-out.
inline constexpr const char* kLateSecretNotification = "LateSecretAnswer";

template <typename Value> class CachedSecret {
public:
    // Reads the stored text; none when it holds nothing usable.
    using Decode = std::function<std::optional<Value>(const std::string& text)>;
    using Encode = std::function<std::string(const Value& value)>;

    CachedSecret(std::string service, std::string key, Decode decode, Encode encode)
        : service_(std::move(service)), key_(std::move(key)), decode_(std::move(decode)),
          encode_(std::move(encode)) {}

    bool isLoaded() const { return state_->loaded; }
    // Runs `ready` once the entry is loaded: at once when it is, otherwise on
    // the main loop when the keyring has answered or its time-out has passed.
    void whenLoaded(std::function<void()> ready) const {
        if (state_->loaded) {
            ready();
            return;
        }
        state_->waiting.push_back(std::move(ready));
        load();
    }

    // None until loaded (asking starts the read).
    const std::optional<Value>& value() const {
        load();
        return state_->value;
    }

    void store(Value value) {
        SecretStoreQueue::shared().write(service_, key_, encode_(value));
        settle(std::move(value));
    }

    void forget() {
        SecretStoreQueue::shared().remove(service_, key_);
        settle(std::nullopt);
    }

private:
    struct State {
        bool loaded = false;
        bool loading = false;
        // The keyring answered, or a store or forget came; a late answer
        // changes nothing then.
        bool settled = false;
        std::optional<Value> value;
        std::vector<std::function<void()>> waiting;

        void finish() {
            loaded = true;
            auto ready = std::move(waiting);
            waiting.clear();
            for (auto& call : ready) {
                call();
            }
        }
    };

    void load() const {
        if (state_->loaded || state_->loading) {
            return;
        }
        state_->loading = true;
        std::weak_ptr<State> weak = state_;
        auto take = [weak, key = key_, decode = decode_](const SecretValues& values) {
            auto state = weak.lock();
            if (!state || state->settled) {
                return std::shared_ptr<State>();
            }
            state->settled = true;
            if (auto found = values.find(key); found != values.end()) {
                state->value = decode(found->second);
            }
            return state;
        };
        SecretStoreQueue::shared().read(
            service_, {key_},
            [weak, take](std::optional<SecretValues> values) {
                if (values) {
                    take(*values);
                }
                if (auto state = weak.lock(); state && !state->loaded) {
                    state->finish();
                }
            },
            SecretStoreQueue::kAnswerTimeout,
            [take](std::optional<SecretValues> values) {
                if (auto state = take(*values); state && state->value) {
                    NotificationCenter::defaultCenter().postNotificationName(kLateSecretNotification);
                }
            });
    }

    void settle(std::optional<Value> value) {
        state_->settled = true;
        state_->value = std::move(value);
        state_->finish();
    }

    std::string service_;
    std::string key_;
    Decode decode_;
    Encode encode_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace platform
