// The keyring stand-in: one JSON file readable by the owner only.
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/BoundedJson.h"
#include "platform/foundation/Log.h"
#include "platform/security/Encoding.h"
#include "platform/security/SecretStore.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// How many kept-aside files may pile up beside the store's own.
constexpr int kMaxKeptAside = 100;

// Never over a file already there, which may be an earlier kept-aside one.
bool moveWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL) {
        return false;
    }
    // A file system without the flag: a second name, then the first one goes.
    return ::link(from.c_str(), to.c_str()) == 0 && ::unlink(from.c_str()) == 0;
}

class FileSecretBackend final : public SecretBackend {
public:
    explicit FileSecretBackend(std::string folder)
        : folder_(std::move(folder)), path_(folder_ + "/secrets.json") {}

    SecretStore::Backend kind() const override { return SecretStore::Backend::File; }

    std::optional<std::string> read(std::string_view service, std::string_view key) override {
        const Loaded& loaded = load();
        const auto s = loaded.items.find(std::string(service));
        if (s == loaded.items.end()) {
            return std::nullopt;
        }
        const auto k = s->find(std::string(key));
        if (k == s->end()) {
            return std::nullopt;
        }
        const auto bytes = base64Decode(k->get<std::string>());
        if (!bytes) {
            log("Secret store: a value in its file is not base64; left out");
            return std::nullopt;
        }
        return std::string(bytes->begin(), bytes->end());
    }

    bool write(std::string_view service, std::string_view key, std::string_view value) override {
        return apply({{std::string(service), std::string(key), std::string(value)}}).empty();
    }

    bool remove(std::string_view service, std::string_view key) override {
        return apply({{std::string(service), std::string(key), std::nullopt}}).empty();
    }

    // The file is written once for all the changes (each write waits for the disk).
    std::vector<std::size_t> apply(const std::vector<SecretChange>& changes) override {
        Loaded loaded = load();
        // A file that cannot be read now may hold every other sign-in: left as it is.
        if (!loaded.unreadable) {
            bool changed = false;
            for (const auto& change : changes) {
                changed |= applyTo(loaded.items, change);
            }
            if (!changed || save(loaded)) {
                return {};
            }
        }
        std::vector<std::size_t> failed(changes.size());
        std::iota(failed.begin(), failed.end(), std::size_t{0});
        return failed;
    }

private:
    // True when the items changed: removing a key that is not there does not.
    static bool applyTo(nlohmann::json& items, const SecretChange& change) {
        if (change.value) {
            items[change.service][change.key] = base64Encode(bytesOf(*change.value));
            return true;
        }
        const auto s = items.find(change.service);
        if (s == items.end() || !s->contains(change.key)) {
            return false;
        }
        s->erase(change.key);
        if (s->empty()) {
            items.erase(s);
        }
        return true;
    }

    struct Loaded {
        // {"service": {"key": "<base64>"}}: every service an object, every value a text.
        nlohmann::json items = nlohmann::json::object();
        // The file holds what `items` does not (it was refused, or parts of
        // it were of the wrong type): kept aside before it is replaced.
        bool keepAside = false;
        // The file could not be looked at or read (no file handles left, an
        // I/O error): it reads as empty and is not written over.
        bool unreadable = false;
    };

    // The file as last read, kept while it stays the same file (so a damaged
    // one is parsed and logged once, not on every read).
    struct Read {
        struct stat identity {};
        Loaded loaded;
    };

    static bool sameFile(const struct stat& a, const struct stat& b) {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
               a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
               a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
    }

    const Loaded& load() {
        struct stat identity {};
        if (::stat(path_.c_str(), &identity) != 0) {
            if (errno == ENOENT || errno == ENOTDIR) {
                lastRead_.reset();
                return absent_;
            }
            log("Secret store: cannot look for its file; it is left as it is");
            return unreadable_;
        }
        if (lastRead_ && sameFile(lastRead_->identity, identity)) {
            return lastRead_->loaded;
        }
        const auto bytes = readWholeFile(path_);
        if (!bytes) {
            log("Secret store: cannot read its file; it is left as it is");
            return unreadable_;
        }
        lastRead_ = Read{identity, parse(*bytes)};
        return lastRead_->loaded;
    }

    static Loaded parse(const std::vector<std::uint8_t>& bytes) {
        Loaded loaded;
        loaded.keepAside = true;
        auto items = parseBoundedJson<nlohmann::json>(bytes.begin(), bytes.end());
        if (!items.is_object()) {
            log("Secret store: its file is damaged; starting empty");
            return loaded;
        }
        // Entries of the wrong type are left out (their names are not
        // logged: the file is damaged, and they may be anything).
        std::size_t leftOut = 0;
        for (auto s = items.begin(); s != items.end();) {
            if (!s->is_object()) {
                ++leftOut;
                s = items.erase(s);
                continue;
            }
            for (auto k = s->begin(); k != s->end();) {
                if (k->is_string()) {
                    ++k;
                } else {
                    ++leftOut;
                    k = s->erase(k);
                }
            }
            ++s;
        }
        if (leftOut > 0) {
            log("Secret store: entries of its file of the wrong type are left out: " +
                std::to_string(leftOut));
        }
        loaded.items = std::move(items);
        loaded.keepAside = leftOut > 0;
        return loaded;
    }

    // Moves the file the store could not take whole to a name of its own
    // beside it, owner-only, so that the secrets it may hold are not lost.
    bool keepAside() const {
        for (int n = 1; n <= kMaxKeptAside; ++n) {
            const std::string aside = path_ + ".damaged-" + std::to_string(n);
            if (moveWithoutReplacing(path_, aside)) {
                ::chmod(aside.c_str(), 0600);
                log("Secret store: the file it could not read whole was kept as " + aside);
                return true;
            }
            if (errno != EEXIST) {
                break;
            }
        }
        log("Secret store: the file it could not read whole cannot be kept aside; it is left as it is");
        return false;
    }

    bool save(const Loaded& loaded) {
        std::error_code ec;
        std::filesystem::create_directories(folder_, ec);
        // The folder as well as the file: no other user may even list it.
        if (::chmod(folder_.c_str(), 0700) != 0) {
            log("Secret store: cannot make its folder private");
            return false;
        }
        if (loaded.keepAside && !keepAside()) {
            return false;
        }
        const std::string text = loaded.items.dump();
        std::string error;
        if (!writeFileAtomically(path_, bytesOf(text), &error, FileAccess::OwnerOnly)) {
            log("Secret store: cannot write its file");
            return false;
        }
        return true;
    }

    std::string folder_;
    std::string path_;
    std::optional<Read> lastRead_;
    const Loaded absent_{};
    const Loaded unreadable_{nlohmann::json::object(), false, true};
};

} // namespace

std::unique_ptr<SecretBackend> makeFileSecretBackend(const std::string& folder) {
    return std::make_unique<FileSecretBackend>(folder);
}

} // namespace platform
