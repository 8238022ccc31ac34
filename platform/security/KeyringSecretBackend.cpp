// Secrets in the desktop's keyring through libsecret. Values are kept as
// base64 text, since the keyring's password API takes text and ours are bytes.
#include "platform/security/Encoding.h"
#include "platform/security/SecretStore.h"

#include <cstdlib>
#include <libsecret/secret.h>

namespace platform {

namespace {

// One schema serves every entry, matched on the two string attributes service and key. The
// null-named row ends the attribute list, and the static keeps the pointer valid for every
// libsecret call.
const SecretSchema* schema() {
    static const SecretSchema value = {"org.scribora.Secret",
                                       SECRET_SCHEMA_NONE,
                                       {
                                           {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                           {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                           {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       },
                                       0,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr};
    return &value;
}

class KeyringSecretBackend final : public SecretBackend {
public:
    SecretStore::Backend kind() const override { return SecretStore::Backend::Keyring; }

    std::optional<std::string> read(std::string_view service, std::string_view key) override {
        const std::string s(service), k(key);
        GError* error = nullptr;
        // Both attributes must match. A lookup error is freed and then treated like a missing
        // entry, since only a null text reaches the caller as none.
        gchar* text = secret_password_lookup_sync(schema(), nullptr, &error, "service", s.c_str(), "key",
                                                  k.c_str(), nullptr);
        if (error) {
            g_error_free(error);
        }
        if (!text) {
            return std::nullopt;
        }
        // Stored text is base64, so text that does not decode is reported as missing and never
        // returned raw.
        const auto bytes = base64Decode(text);
        // The text belongs to libsecret and is freed with its own function once decoding no longer
        // needs it.
        secret_password_free(text);
        if (!bytes) {
            return std::nullopt;
        }
        return std::string(bytes->begin(), bytes->end());
    }

    bool write(std::string_view service, std::string_view key, std::string_view value) override {
        const std::string s(service), k(key);
        // This label is what keyring managers display; service "oauth" with key "token" gives
        // "Scribora oauth token".
        const std::string label = "Scribora " + s + " " + k;
        const std::string encoded = base64Encode(bytesOf(value));
        GError* error = nullptr;
        // The value goes to the default collection. A set GError returns false whatever flag the
        // store call returned.
        const gboolean stored =
            secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), encoded.c_str(),
                                       nullptr, &error, "service", s.c_str(), "key", k.c_str(), nullptr);
        if (error) {
            g_error_free(error);
            return false;
        }
        return stored;
    }

    bool remove(std::string_view service, std::string_view key) override {
        const std::string s(service), k(key);
        GError* error = nullptr;
        // Only a GError counts as failure here and the returned flag is ignored, so a clear that
        // matched nothing still reports true.
        secret_password_clear_sync(schema(), nullptr, &error, "service", s.c_str(), "key", k.c_str(),
                                   nullptr);
        if (error) {
            g_error_free(error);
            return false;
        }
        return true;
    }
};

} // namespace

std::unique_ptr<SecretBackend> makeKeyringSecretBackend() {
    // Without a session bus libsecret would try to launch one of its own.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus) {
        return nullptr;
    }
    // Only a connection to the secret service: nothing goes into the user's
    // keyring, and a locked keyring asks for nothing yet.
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (error) {
        g_error_free(error);
    }
    // No service means no backend, so the caller falls back to the file store.
    if (!service) {
        return nullptr;
    }
    // The connection only proved the service is reachable. The reference is dropped at once, and
    // the backend's calls do not use it.
    g_object_unref(service);
    return std::make_unique<KeyringSecretBackend>();
}

} // namespace platform
