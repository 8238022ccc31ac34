#pragma once
// The badge client's items in the secret store: flags as "1" or "0", texts,
// and byte values (keyed archives). Writes go through the keyring lane and
// return at once; the state reads its items through the lane too.

#include <optional>
#include <string>

namespace scribora {

class ZorletKeyChainStore {
public:
    static void setBool(bool value, const std::string& key, const std::string& service);
    // A stored flag's text; false when missing.
    static bool boolFromText(const std::optional<std::string>& stored);
    static void setString(const std::string& value, const std::string& key, const std::string& service);
};

} // namespace scribora
