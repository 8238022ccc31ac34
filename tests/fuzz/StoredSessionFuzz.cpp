// What the secret store gives back: the services' stored sessions and the
// secret file itself. Any stored text gives no session, or one that is
// written and read again the same; any secret file is read without a throw,
// takes a write, and loses nothing: the secrets it held still read after
// the write, or, when it could not be taken whole, it was kept aside byte
// for byte.

#include "platform/foundation/BoundedJson.h"
#include "platform/security/SecretStore.h"
#include "platform/services/StoredSessions.h"
#include "tests/fuzz/FuzzSupport.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>

namespace fs = std::filesystem;
using namespace platform;

namespace {

void storedSessions(const std::string& text) {
    if (const auto link = readNoteServiceLink(text)) {
        fuzz::require(!link->token.empty() && !link->noteStoreUrl.empty(),
                      "a session has its token and store");
        fuzz::require(!link->expires || std::isfinite(*link->expires), "an expiry is a finite time");
        const auto again = readNoteServiceLink(storedNoteServiceLink(*link));
        fuzz::require(again && again->token == link->token && again->noteStoreUrl == link->noteStoreUrl &&
                          again->expires == link->expires,
                      "a session written back reads the same");
    }
    if (const auto tokens = readFileHostTokens(text)) {
        fuzz::require(!tokens->accessToken.empty(), "tokens have their access token");
        const auto again = readFileHostTokens(storedFileHostTokens(*tokens));
        fuzz::require(again && again->accessToken == tokens->accessToken &&
                          again->refreshToken == tokens->refreshToken,
                      "tokens written back read the same");
    }
}

std::string contentsOf(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void secretFile(const std::string& text) {
    const fs::path folder = fs::path(fuzz::scratchFolder()) / "secrets";
    std::error_code error;
    fs::remove_all(folder, error);
    fs::create_directories(folder);
    const fs::path path = folder / "secrets.json";
    std::ofstream(path, std::ios::binary) << text;

    auto backend = makeFileSecretBackend(folder.string());
    // Every entry the file names (at its first two levels), read as the store reads it.
    std::map<std::pair<std::string, std::string>, std::optional<std::string>> held;
    const auto parsed = parseBoundedJson<nlohmann::json>(text);
    if (parsed.is_object()) {
        for (const auto& [service, keys] : parsed.items()) {
            if (keys.is_object()) {
                for (const auto& [key, value] : keys.items()) {
                    held[{service, key}] = backend->read(service, key);
                }
            }
        }
    }
    backend->read("Scribora Evernote", "session");

    fuzz::require(backend->write("fuzz service", "fuzz key", "fuzz value"), "the store takes a write");
    fuzz::require(backend->read("fuzz service", "fuzz key") == "fuzz value", "what was written reads back");
    const fs::path aside = folder / "secrets.json.damaged-1";
    if (fs::exists(aside)) {
        fuzz::require(contentsOf(aside) == text, "a file not taken whole is kept aside as it was");
    } else {
        for (const auto& [entry, value] : held) {
            if (entry != std::pair<std::string, std::string>("fuzz service", "fuzz key")) {
                fuzz::require(backend->read(entry.first, entry.second) == value,
                              "a file taken whole keeps every secret it held");
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    storedSessions(text);
    secretFile(text);
    return 0;
}
