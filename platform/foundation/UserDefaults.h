#pragma once
// User defaults: small typed values by key that persist across launches in a
// property list under Library/Preferences. Changes are kept in memory, where
// every reader sees them at once, until synchronize() has a copy of them
// written (atomically) on a serial queue: the interface thread never waits for
// the disk. On the main thread the copy is taken once the loop's turn ends, so
// the changes and synchronize() calls of one turn make one write. The quit
// hands pending changes over with queuePendingWrite() before it waits for the
// queues; the standard instance's exit hook does the same for what came after
// (and writes nothing when nothing is pending). A missing key reads as NO, 0
// or none. Safe from any thread.
//
// The standard instance follows the home folder: after Folders::setHome it
// reads the preferences of the new home on its next use.

#include "platform/foundation/QueuedFileWriter.h"

#include <cstdint>
#include <map>
#include <memory>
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

    // Has pending changes written to the file: on the main thread once the
    // loop's turn ends, elsewhere now; a failed write logs and is tried
    // again at the next synchronize().
    void synchronize();
    // Takes the copy of pending changes now and queues its write (the quit,
    // whose loop takes no more turns).
    void queuePendingWrite();
    // Blocks until every write asked for so far has ended; false when the
    // last one failed. For tests and tools, never the interface thread.
    bool waitUntilWritten();

    std::string filePath() const;

private:
    struct State;

    // Points the standard instance at another home's file (pending changes
    // are written to the old one first).
    void retarget(const std::string& filePath);
    void set(const std::string& key, std::optional<DefaultsValue> value);

    // Shared with the queued work, which may outlive this object.
    std::shared_ptr<State> state_;
    QueuedFileWriter writer_;
};

} // namespace platform
