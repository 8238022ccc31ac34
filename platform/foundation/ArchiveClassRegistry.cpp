/*
 * Registers decode functions in a map that is never changed once published: each registration
 * copies the map, adds the entry and swaps the pointer under the mutex.
 */
#include "platform/foundation/ArchiveClassRegistry.h"

namespace platform {

ArchiveClassRegistry& ArchiveClassRegistry::shared() {
    static ArchiveClassRegistry registry;
    return registry;
}

void ArchiveClassRegistry::registerClass(std::string className, DecodeFunction decode) {
    std::lock_guard lock(mutex_);
    // Copy on write: readers keep the table they took.
    auto table = std::make_shared<Table>(*table_);
    (*table)[std::move(className)] = std::move(decode);
    table_ = std::move(table);
}

bool ArchiveClassRegistry::isRegistered(std::string_view className) const {
    auto table = snapshot();
    return table->find(className) != table->end();
}

// The lock covers only the pointer copy, so callers such as isRegistered search their table
// without holding it.
std::shared_ptr<const ArchiveClassRegistry::Table> ArchiveClassRegistry::snapshot() const {
    std::lock_guard lock(mutex_);
    return table_;
}

} // namespace platform
