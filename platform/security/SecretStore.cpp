#include "platform/security/SecretStore.h"

#include "platform/foundation/Folders.h"
#include "platform/foundation/Log.h"

#include <vector>

namespace platform {

namespace {

std::mutex sharedMutex;
std::unique_ptr<SecretStore> sharedStore;

// A store that is replaced is kept, not destroyed: a thread may still be
// inside one of its calls.
void replaceShared(std::unique_ptr<SecretStore> store) {
    static auto* retired = new std::vector<std::unique_ptr<SecretStore>>();
    if (sharedStore) {
        retired->push_back(std::move(sharedStore));
    }
    sharedStore = std::move(store);
}

std::unique_ptr<SecretBackend> chooseBackend() {
    if (auto keyring = makeKeyringSecretBackend()) {
        return keyring;
    }
    log("Secret store: no keyring answers; tokens are kept in a file of the app's home, not "
        "keyring-protected");
    return makeFileSecretBackend(SecretStore::defaultFileFolder());
}

} // namespace

SecretStore::SecretStore(std::unique_ptr<SecretBackend> backend) : backend_(std::move(backend)) {}

SecretStore::~SecretStore() = default;

SecretStore& SecretStore::shared() {
    std::lock_guard lock(sharedMutex);
    if (!sharedStore) {
        replaceShared(std::make_unique<SecretStore>(chooseBackend()));
    }
    return *sharedStore;
}

void SecretStore::useFileBackendForTests(const std::string& folder) {
    useBackendForTests(makeFileSecretBackend(folder));
}

void SecretStore::useBackendForTests(std::unique_ptr<SecretBackend> backend) {
    std::lock_guard lock(sharedMutex);
    replaceShared(std::make_unique<SecretStore>(std::move(backend)));
}

std::string SecretStore::defaultFileFolder() {
    return Folders::homeFolder() + "/Keychain";
}

std::optional<std::string> SecretStore::read(std::string_view service, std::string_view key) {
    std::lock_guard lock(mutex_);
    return backend_->read(service, key);
}

bool SecretStore::write(std::string_view service, std::string_view key, std::string_view value) {
    std::lock_guard lock(mutex_);
    return backend_->write(service, key, value);
}

bool SecretStore::remove(std::string_view service, std::string_view key) {
    std::lock_guard lock(mutex_);
    return backend_->remove(service, key);
}

SecretStore::Backend SecretStore::backend() const {
    std::lock_guard lock(mutex_);
    return backend_->kind();
}

} // namespace platform
