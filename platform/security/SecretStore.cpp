/*
 * Owns the process-wide secret store and forwards each call to its backend, holding a per-store
 * mutex. shared() chooses a backend on first use, preferring the desktop keyring and otherwise
 * falling back to a file in the app's home with one log line. The test hooks append a replacement
 * store, and the last one appended is what shared() returns from then on. Stores live in a vector
 * that is never freed, so a store handed out earlier stays valid for any thread still inside it.
 */
#include "platform/security/SecretStore.h"

#include "platform/foundation/Folders.h"
#include "platform/foundation/Log.h"

#include <vector>

namespace platform {

namespace {

// Never destroyed, nor is any store it ever held (a replaced one included):
// a thread may still be inside a store's call, the keyring lane's even while
// the process exits.
struct Shared {
    std::mutex mutex;
    std::vector<std::unique_ptr<SecretStore>> stores; // the last is the shared one
};

Shared& sharedState() {
    static auto* state = new Shared();
    return *state;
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
    auto& state = sharedState();
    std::lock_guard lock(state.mutex);
    // Only the first call finds the vector empty and probes for a backend; every later call
    // returns the newest store.
    if (state.stores.empty()) {
        state.stores.push_back(std::make_unique<SecretStore>(chooseBackend()));
    }
    return *state.stores.back();
}

void SecretStore::useFileBackendForTests(const std::string& folder) {
    useBackendForTests(makeFileSecretBackend(folder));
}

void SecretStore::useBackendForTests(std::unique_ptr<SecretBackend> backend) {
    auto& state = sharedState();
    std::lock_guard lock(state.mutex);
    // The new store is appended, never swapped in. A reference returned earlier still points at
    // the old store, which stays alive, while later shared() calls return this one.
    state.stores.push_back(std::make_unique<SecretStore>(std::move(backend)));
}

std::string SecretStore::defaultFileFolder() {
    return Folders::homeFolder() + "/Keychain";
}

std::optional<std::string> SecretStore::read(std::string_view service, std::string_view key) {
    // The one mutex per store serialises its backend calls, so a slow keyring call holds up the
    // others on the same store.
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

std::vector<std::size_t> SecretStore::apply(const std::vector<SecretChange>& changes) {
    std::lock_guard lock(mutex_);
    return backend_->apply(changes);
}

std::vector<std::size_t> SecretBackend::apply(const std::vector<SecretChange>& changes) {
    std::vector<std::size_t> failed;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const SecretChange& change = changes[i];
        // A change with a value is a write and one without is a removal. A failure does not stop
        // the later changes; for [write a, remove b, write c] where only b fails, the result is
        // {1}.
        if (!(change.value ? write(change.service, change.key, *change.value)
                           : remove(change.service, change.key))) {
            failed.push_back(i);
        }
    }
    return failed;
}

SecretStore::Backend SecretStore::backend() const {
    std::lock_guard lock(mutex_);
    return backend_->kind();
}

} // namespace platform
