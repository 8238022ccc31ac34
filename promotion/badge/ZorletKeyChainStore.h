#pragma once
// The badge client's items in the secret store: flags as "1" or "0", texts,
// and byte values (keyed archives). Writes go through the secret store's
// queue and return at once; reads block, so they are made off the main
// thread.

#include <optional>
#include <string>

namespace scribora {

class ZorletKeyChainStore {
public:
    static void setBool(bool value, const std::string& key, const std::string& service);
    // False when missing.
    static bool BoolForKey(const std::string& key, const std::string& service);
    static void setString(const std::string& value, const std::string& key, const std::string& service);
    static std::optional<std::string> stringForKey(const std::string& key, const std::string& service);
};

} // namespace scribora
