#include "promotion/badge/ZorletKeyChainStore.h"

#include "platform/foundation/Log.h"
#include "platform/security/SecretStore.h"
#include "platform/security/SecretStoreQueue.h"

#include <cstdlib>

namespace scribora {

void ZorletKeyChainStore::setBool(bool value, const std::string& key, const std::string& service) {
    setString(value ? "1" : "0", key, service);
}

bool ZorletKeyChainStore::BoolForKey(const std::string& key, const std::string& service) {
    auto stored = stringForKey(key, service);
    return stored && std::atoi(stored->c_str()) != 0;
}

void ZorletKeyChainStore::setString(const std::string& value, const std::string& key,
                                    const std::string& service) {
    platform::SecretStoreQueue::shared().async([value, key, service] {
        if (!platform::SecretStore::shared().write(service, key, value)) {
            platform::log("Badge: could not store " + key);
        }
    });
}

std::optional<std::string> ZorletKeyChainStore::stringForKey(const std::string& key,
                                                             const std::string& service) {
    return platform::SecretStore::shared().read(service, key);
}

} // namespace scribora
