// The keyring stand-in: one JSON file readable by the owner only.
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/BoundedJson.h"
#include "platform/foundation/Log.h"
#include "platform/security/Encoding.h"
#include "platform/security/SecretStore.h"

#include <cerrno>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace platform {

namespace {

class FileSecretBackend final : public SecretBackend {
public:
    explicit FileSecretBackend(std::string folder)
        : folder_(std::move(folder)), path_(folder_ + "/secrets.json") {}

    SecretStore::Backend kind() const override { return SecretStore::Backend::File; }

    std::optional<std::string> read(std::string_view service, std::string_view key) override {
        const auto items = load();
        const auto s = items.find(std::string(service));
        if (s == items.end() || !s->is_object()) {
            return std::nullopt;
        }
        const auto k = s->find(std::string(key));
        if (k == s->end() || !k->is_string()) {
            return std::nullopt;
        }
        const auto bytes = base64Decode(k->get<std::string>());
        if (!bytes) {
            return std::nullopt;
        }
        return std::string(bytes->begin(), bytes->end());
    }

    bool write(std::string_view service, std::string_view key, std::string_view value) override {
        auto items = load();
        items[std::string(service)][std::string(key)] = base64Encode(bytesOf(value));
        return save(items);
    }

    bool remove(std::string_view service, std::string_view key) override {
        auto items = load();
        const auto s = items.find(std::string(service));
        if (s == items.end() || !s->is_object() || !s->contains(std::string(key))) {
            return true;
        }
        s->erase(std::string(key));
        if (s->empty()) {
            items.erase(s);
        }
        return save(items);
    }

private:
    nlohmann::json load() const {
        std::error_code ec;
        if (!std::filesystem::exists(path_, ec)) {
            return nlohmann::json::object();
        }
        const auto bytes = readWholeFile(path_);
        if (!bytes) {
            log("Secret store: cannot read its file");
            return nlohmann::json::object();
        }
        auto items = parseBoundedJson<nlohmann::json>(bytes->begin(), bytes->end());
        if (!items.is_object()) {
            log("Secret store: its file is damaged; starting empty");
            return nlohmann::json::object();
        }
        return items;
    }

    bool save(const nlohmann::json& items) {
        std::error_code ec;
        std::filesystem::create_directories(folder_, ec);
        // The folder as well as the file: no other user may even list it.
        if (::chmod(folder_.c_str(), 0700) != 0) {
            log("Secret store: cannot make its folder private");
            return false;
        }
        const std::string text = items.dump();
        std::string error;
        if (!writeFileAtomically(path_, bytesOf(text), &error, FileAccess::OwnerOnly)) {
            log("Secret store: cannot write its file");
            return false;
        }
        return true;
    }

    std::string folder_;
    std::string path_;
};

} // namespace

std::unique_ptr<SecretBackend> makeFileSecretBackend(const std::string& folder) {
    return std::make_unique<FileSecretBackend>(folder);
}

} // namespace platform
