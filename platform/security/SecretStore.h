#pragma once
// The application's keychain: small secrets (tokens, identifiers) by service
// and key. The desktop's keyring (libsecret) keeps them when a session bus
// answers and its secret service can be reached (nothing is written to find
// out); otherwise they go to a file of mode 0600 in a 0700 folder of the
// app's home, written atomically, and one log line says they are not
// keyring-protected. Values are bytes; nothing here ever logs a value. Safe
// from any thread, but a keyring call may block for long (a locked keyring
// asks for its password), so the application reaches the store only through
// SecretStoreQueue, the keyring lane; tests and tools may call it directly.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class SecretBackend;

// One change of the store: a value written, or with none a key removed.
struct SecretChange {
    std::string service;
    std::string key;
    std::optional<std::string> value;
};

class SecretStore {
public:
    enum class Backend { Keyring, File };

    // Chooses its backend on first use, under the home of that moment.
    static SecretStore& shared();
    // Makes the shared store a file store in `folder` (tests, and hosts
    // without a keyring they want to skip probing).
    static void useFileBackendForTests(const std::string& folder);
    // Makes the shared store one on `backend` (tests).
    static void useBackendForTests(std::unique_ptr<SecretBackend> backend);

    std::optional<std::string> read(std::string_view service, std::string_view key);
    bool write(std::string_view service, std::string_view key, std::string_view value);
    bool remove(std::string_view service, std::string_view key);
    // Makes the changes in order; the positions of those that failed.
    std::vector<std::size_t> apply(const std::vector<SecretChange>& changes);
    Backend backend() const;

    // The folder the file backend keeps its file in, under the current home.
    static std::string defaultFileFolder();

    explicit SecretStore(std::unique_ptr<SecretBackend> backend);
    ~SecretStore();

private:
    mutable std::mutex mutex_;
    std::unique_ptr<SecretBackend> backend_;
};

// One place secrets live; the store picks one at start.
class SecretBackend {
public:
    virtual ~SecretBackend() = default;
    virtual SecretStore::Backend kind() const = 0;
    virtual std::optional<std::string> read(std::string_view service, std::string_view key) = 0;
    virtual bool write(std::string_view service, std::string_view key, std::string_view value) = 0;
    virtual bool remove(std::string_view service, std::string_view key) = 0;
    // Makes the changes in order; the positions of those that failed. One by
    // one unless a backend can do better.
    virtual std::vector<std::size_t> apply(const std::vector<SecretChange>& changes);
};

// Secrets in <folder>/secrets.json: {"service": {"key": "<base64>"}}.
std::unique_ptr<SecretBackend> makeFileSecretBackend(const std::string& folder);
// The desktop keyring, or none when no session bus answers or no secret
// service can be reached on it.
std::unique_ptr<SecretBackend> makeKeyringSecretBackend();

} // namespace platform
