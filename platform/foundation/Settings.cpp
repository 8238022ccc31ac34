/*
 * Loads settings.json from the home folder into a string-to-string map guarded by a mutex, which
 * readers query by key. loadFromHome() warns when other users can read the file and hands the path
 * to loadFile(). loadFile() parses the file as JSON and replaces all values in one setValues()
 * call. Lookups copy values out under the lock.
 */
#include "platform/foundation/Settings.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/BoundedJson.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PrivateFiles.h"

#include <filesystem>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace platform {

namespace {
constexpr const char* kSettingsFileName = "settings.json";
}

Settings& Settings::shared() {
    static Settings* settings = new Settings(); // read from any thread up to exit
    return *settings;
}

bool Settings::loadFromHome() {
    const auto path = (fs::path(Folders::homeFolder()) / kSettingsFileName).string();
    if (isReadableByOthers(path)) {
        log("Warning: " + path +
            " can be read by other users and may hold passwords; make it private (chmod 600)");
    }
    return loadFile(path);
}

bool Settings::loadFile(const std::string& path) {
    std::error_code ec;
    // A missing file clears earlier values and counts as success.
    if (!fs::exists(path, ec)) {
        setValues({});
        return true;
    }
    // A read failure leaves ok false, so the map is emptied below just as for bad JSON.
    auto bytes = readWholeFile(path);
    std::map<std::string, std::string> values;
    bool ok = bytes.has_value();
    if (ok) {
        // No exceptions, and no parser message either: it can quote the text
        // around the fault, which may be a secret.
        auto json = parseBoundedJson<nlohmann::json>(bytes->begin(), bytes->end(), true);
        ok = json.is_object();
        if (ok) {
            for (const auto& [key, value] : json.items()) {
                if (value.is_string()) {
                    // An empty text counts as not set, so a copy of the example file changes nothing.
                    if (!value.get_ref<const std::string&>().empty()) {
                        values[key] = value.get<std::string>();
                    }
                } else if (value.is_number() || value.is_boolean()) {
                    // Numbers and flags are kept as their JSON text: 8080 becomes "8080" and true
                    // becomes "true".
                    values[key] = value.dump();
                } else if (!value.is_null()) {
                    log("Settings: the value of \"" + key + "\" is not a text; ignored");
                }
            }
        }
    }
    if (!ok) {
        log("Settings: " + path + " is not a readable JSON object; using defaults");
    }
    // Values are replaced even on failure, so a bad file never leaves an earlier load's values in
    // place.
    setValues(std::move(values));
    return ok;
}

void Settings::setValues(std::map<std::string, std::string> values) {
    std::lock_guard lock(mutex_);
    values_ = std::move(values);
}

bool Settings::hasKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return values_.count(key) != 0;
}

std::optional<std::string> Settings::stringForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::string Settings::stringForKey(const std::string& key, const std::string& fallback) const {
    // The fallback applies only when the key is absent.
    return stringForKey(key).value_or(fallback);
}

} // namespace platform
