#pragma once
// One entry of the secret store held in memory: read on first use, then
// kept in step with every store and forget, so the store is asked once.
// Main thread only.

#include "platform/security/SecretStore.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace platform {

template <typename Value> class CachedSecret {
public:
    // Reads the stored text; none when it holds nothing usable.
    using Decode = std::function<std::optional<Value>(const std::string& text)>;
    using Encode = std::function<std::string(const Value& value)>;

    CachedSecret(std::string service, std::string key, Decode decode, Encode encode)
        : service_(std::move(service)), key_(std::move(key)), decode_(std::move(decode)),
          encode_(std::move(encode)) {}

    const std::optional<Value>& value() const {
        if (!loaded_) {
            loaded_ = true;
            if (auto stored = SecretStore::shared().read(service_, key_)) {
                value_ = decode_(*stored);
            }
        }
        return value_;
    }

    // False when the store did not take it: the value then lasts until the
    // application quits.
    bool store(Value value) {
        const bool kept = SecretStore::shared().write(service_, key_, encode_(value));
        loaded_ = true;
        value_ = std::move(value);
        return kept;
    }

    void forget() {
        SecretStore::shared().remove(service_, key_);
        loaded_ = true;
        value_.reset();
    }

private:
    std::string service_;
    std::string key_;
    Decode decode_;
    Encode encode_;
    mutable bool loaded_ = false;
    mutable std::optional<Value> value_;
};

} // namespace platform
