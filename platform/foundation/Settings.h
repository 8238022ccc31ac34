#pragma once
// The application's configuration: service hosts, application identifiers,
// keys and secrets, named by key. Read once at start from settings.json in the
// home root (a JSON object of texts; // comments allowed); a missing file or
// key, or an empty text, means the key takes the default its caller gives. Values are never logged and never
// come from source. settings.example.json at the repository root documents
// the keys.

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

class Settings {
public:
    static Settings& shared();

    // Reads Folders::homeFolder()/settings.json (replacing what was loaded).
    // A missing file is not an error; an unreadable one is logged (without
    // its contents) and leaves no values. Returns false only for the latter.
    bool loadFromHome();
    bool loadFile(const std::string& path);
    // Replaces everything with the given values (tests).
    void setValues(std::map<std::string, std::string> values);

    bool hasKey(const std::string& key) const;
    std::optional<std::string> stringForKey(const std::string& key) const;
    std::string stringForKey(const std::string& key, const std::string& fallback) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string> values_;
};

} // namespace platform
