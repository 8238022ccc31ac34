#pragma once
// Reads the platform's keyed archive (NSKeyedArchiver layout, binary property
// list) back into values and objects. The built-in classes (NSArray,
// NSDictionary and their mutable kinds, NSDate, NSString, NSNumber, NSData,
// UIFont, UIColor) are read here; other classes through their decode function
// in an ArchiveClassRegistry, looked up by "$classname" and then along
// "$classes". A UID referred to from several places reads as one shared value.
//
// Damaged or foreign input (truncated or random bytes, another property list,
// UIDs out of range or in a cycle, values of the wrong kind, nesting too deep)
// gives a failed result with a reason; it never crashes or hangs. Texts that
// are not valid UTF-8 read with U+FFFD in place of their bad bytes (logged
// once per archive), so that whatever is read can be written again.
//
// Inside a decode function, the decode* operations read by key from the object
// being read: a missing key (or $null) reads as none, 0 or NO; a value of the
// wrong kind for the operation fails the whole archive.

#include "platform/foundation/ArchiveClassRegistry.h"
#include "platform/foundation/ArchiveValue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct UnarchiveResult {
    ArchiveValue root; // none when failed (or when the root was $null)
    std::string error; // empty on success

    bool ok() const { return error.empty(); }
    explicit operator bool() const { return ok(); }
};

class KeyedUnarchiver {
public:
    static UnarchiveResult
    unarchiveObjectWithData(std::span<const std::uint8_t> bytes,
                            const ArchiveClassRegistry& registry = ArchiveClassRegistry::shared());
    static UnarchiveResult
    unarchiveObjectWithFile(const std::string& path,
                            const ArchiveClassRegistry& registry = ArchiveClassRegistry::shared());

    ~KeyedUnarchiver();
    KeyedUnarchiver(const KeyedUnarchiver&) = delete;
    KeyedUnarchiver& operator=(const KeyedUnarchiver&) = delete;

    bool containsValue(std::string_view key) const;

    ArchiveValue decodeObject(std::string_view key);
    // The object under key when it is of class T; null when none or another kind.
    template <class T> std::shared_ptr<T> decodeObjectOfClass(std::string_view key) {
        return decodeObject(key).objectAs<T>();
    }
    // A list of objects of class T; an entry of any other kind fails the archive.
    template <class T> std::vector<std::shared_ptr<T>> decodeArrayOf(std::string_view key) {
        std::vector<std::shared_ptr<T>> result;
        auto list = decodeArray(key);
        if (!list)
            return result;
        result.reserve(list->items.size());
        for (const auto& item : list->items) {
            auto object = item.objectAs<T>();
            if (!object) {
                failWithError(wrongKindMessage(key));
                return {};
            }
            result.push_back(std::move(object));
        }
        return result;
    }

    std::optional<std::string> decodeString(std::string_view key);
    std::int32_t decodeInt32(std::string_view key);
    std::int64_t decodeInt64(std::string_view key);
    double decodeDouble(std::string_view key);
    float decodeFloat(std::string_view key);
    bool decodeBool(std::string_view key);
    std::optional<std::vector<std::uint8_t>> decodeData(std::string_view key);
    std::optional<ArchiveDate> decodeDate(std::string_view key);
    std::optional<FontDescription> decodeFont(std::string_view key);
    std::optional<ArchivedColor> decodeColor(std::string_view key);
    std::shared_ptr<const ArchiveArray> decodeArray(std::string_view key);
    std::shared_ptr<const ArchiveDictionary> decodeDictionary(std::string_view key);

    // Makes the whole archive unreadable with this reason (the first one wins).
    void failWithError(std::string reason);
    bool failed() const { return !error_.empty(); }

private:
    struct State;
    struct ResolvedClass;

    explicit KeyedUnarchiver(std::unique_ptr<State> state);
    // Reads and logs once (naming origin) when texts had to be mended.
    static UnarchiveResult unarchive(std::span<const std::uint8_t> bytes,
                                     const ArchiveClassRegistry& registry, std::string_view origin);
    static UnarchiveResult unarchiveCounted(std::span<const std::uint8_t> bytes,
                                            const ArchiveClassRegistry& registry);
    static std::string wrongKindMessage(std::string_view key);

    // Nodes are libplist's (plist_t), kept out of this header.
    ArchiveValue decodeReference(std::uint64_t uid);
    const ResolvedClass* resolveClass(void* objectNode);
    ArchiveValue decodeCurrent(const ResolvedClass& resolved);
    ArchiveValue decodeArrayBody(ArchiveMutability mutability);
    ArchiveValue decodeDictionaryBody(ArchiveMutability mutability);
    ArchiveValue decodeColorBody();
    std::vector<std::uint64_t> referencesIn(void* array);
    void* numberNode(std::string_view key); // a number under key, none, or a failure
    template <class T>
    std::optional<T> decodeOfKind(std::string_view key, const T* (ArchiveValue::*read)() const);

    std::unique_ptr<State> state_;
    std::string error_;
};

} // namespace platform
