/*
 * Writes badge values as text through the shared secret-store queue. A flag is written as "1" or
 * "0" and reads back true for any text whose leading integer is nonzero: "2" reads true and "x"
 * false.
 */
#include "promotion/badge/ZorletKeyChainStore.h"

#include "platform/security/SecretStoreQueue.h"

#include <cstdlib>

namespace scribora {

void ZorletKeyChainStore::setBool(bool value, const std::string& key, const std::string& service) {
    setString(value ? "1" : "0", key, service);
}

bool ZorletKeyChainStore::boolFromText(const std::optional<std::string>& stored) {
    return stored && std::atoi(stored->c_str()) != 0;
}

void ZorletKeyChainStore::setString(const std::string& value, const std::string& key,
                                    const std::string& service) {
    platform::SecretStoreQueue::shared().write(service, key, value);
}

} // namespace scribora
