// The settings readers: the user defaults file (a property list in either
// form) and settings.json. Defaults that were read survive a write-back
// through synchronize and read again the same.

#include "platform/foundation/Plist.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <variant>

namespace fs = std::filesystem;

namespace {

void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    fuzz::require(file.good(), "the input can be written to the scratch folder");
}

bool sameValue(const std::optional<platform::DefaultsValue>& a,
               const std::optional<platform::DefaultsValue>& b) {
    if (a && b && std::holds_alternative<double>(*a) && std::holds_alternative<double>(*b) &&
        std::isnan(std::get<double>(*a)) && std::isnan(std::get<double>(*b)))
        return true;
    return a == b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path folder = fs::path(fuzz::scratchFolder()) / "settings";
    std::error_code error;
    fs::remove_all(folder, error);
    fs::create_directories(folder);

    const std::string json = (folder / "settings.json").string();
    writeFile(json, data, size);
    platform::Settings settings;
    settings.loadFile(json);

    const std::string path = (folder / "defaults.plist").string();
    writeFile(path, data, size);
    const auto parsed = platform::Plist::parse(fuzz::bytes(data, size));
    std::vector<std::string> keys;
    if (parsed && parsed.value->isDictionary())
        for (const auto& entry : parsed.value->asDictionary())
            keys.push_back(entry.key);

    std::vector<std::optional<platform::DefaultsValue>> before;
    {
        platform::UserDefaults defaults(path);
        for (const auto& key : keys)
            before.push_back(defaults.objectForKey(key));
        defaults.setBool(true, "fuzz written back");
        defaults.synchronize();
        fuzz::require(defaults.waitUntilWritten(), "the defaults write back");
    }
    platform::UserDefaults again(path);
    fuzz::require(again.boolForKey("fuzz written back"), "the written defaults read again");
    for (std::size_t i = 0; i < keys.size(); ++i)
        fuzz::require(sameValue(again.objectForKey(keys[i]), before[i]), "each default reads back the same");
    return 0;
}
