#pragma once
// Decode functions of the system's own archived classes, by class name, as the
// platform looks a class up by the "$classname" of an archive. A class
// registers once (at start, or before its first archive is read); reading may
// happen on any thread.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace platform {

class Archivable;
class KeyedUnarchiver;

class ArchiveClassRegistry {
public:
    // Reads one object from the coder's current object; a null result (or a
    // failWithError on the coder) makes the whole archive unreadable.
    using DecodeFunction = std::function<std::shared_ptr<Archivable>(KeyedUnarchiver& coder)>;
    using Table = std::map<std::string, DecodeFunction, std::less<>>;

    // The registry that unarchivers use unless handed another.
    static ArchiveClassRegistry& shared();

    ArchiveClassRegistry() = default;
    ArchiveClassRegistry(const ArchiveClassRegistry&) = delete;
    ArchiveClassRegistry& operator=(const ArchiveClassRegistry&) = delete;

    // Registers (or replaces) the decode function of a class name.
    void registerClass(std::string className, DecodeFunction decode);
    bool isRegistered(std::string_view className) const;

    // A consistent copy of the table that later registrations do not change.
    std::shared_ptr<const Table> snapshot() const;

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const Table> table_ = std::make_shared<Table>();
};

} // namespace platform
