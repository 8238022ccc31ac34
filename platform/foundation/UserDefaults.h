#pragma once
// User defaults: small typed values by key that persist across launches in a
// property list under Library/Preferences. Changes are kept in memory until
// synchronize() writes them (atomically); the standard instance also writes
// pending changes at exit. A missing key reads as NO, 0 or none. Safe from any
// thread.
//
// The standard instance follows the home folder: after Folders::setHome it
// reads the preferences of the new home on its next use.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

using DefaultsData = std::vector<std::uint8_t>;
using DefaultsValue =
    std::variant<bool, long long, double, std::string, std::vector<std::string>, DefaultsData>;

class UserDefaults {
public:
    static UserDefaults& standardUserDefaults();

    // Defaults kept in the given property-list file (read on first use).
    explicit UserDefaults(std::string filePath);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // Numbers and flags convert into each other, and texts such as "YES",
    // "1" or "3.5" into numbers, as the platform's defaults do.
    bool boolForKey(const std::string& key) const;
    long long integerForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    std::optional<std::string> stringForKey(const std::string& key) const;
    std::vector<std::string> stringArrayForKey(const std::string& key) const;
    std::optional<DefaultsData> dataForKey(const std::string& key) const;
    // The stored value, or none when the key has no value.
    std::optional<DefaultsValue> objectForKey(const std::string& key) const;

    void setBool(bool value, const std::string& forKey);
    void setInteger(long long value, const std::string& forKey);
    void setDouble(double value, const std::string& forKey);
    void setString(const std::string& value, const std::string& forKey);
    void setStringArray(const std::vector<std::string>& value, const std::string& forKey);
    void setData(const DefaultsData& value, const std::string& forKey);
    void setObject(const DefaultsValue& value, const std::string& forKey);
    void removeObjectForKey(const std::string& key);

    // Writes pending changes to the file. Returns false (and logs) on failure.
    bool synchronize();

    std::string filePath() const;

private:
    // Points the standard instance at another home's file (pending changes
    // are written to the old one first).
    void retarget(const std::string& filePath);
    void loadIfNeeded() const;
    void set(const std::string& key, std::optional<DefaultsValue> value);
    bool writeLocked();

    std::string filePath_;
    mutable std::mutex mutex_;
    mutable bool loaded_ = false;
    mutable std::map<std::string, DefaultsValue> values_;
    bool dirty_ = false;
};

} // namespace platform
