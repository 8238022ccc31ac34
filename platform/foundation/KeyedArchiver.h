#pragma once
// Writes a graph of values and objects as the platform's keyed archive
// (NSKeyedArchiver layout) in a binary property list:
//   "$archiver" "NSKeyedArchiver", "$version" 100000, "$top" {"root": UID},
//   "$objects" ["$null", ...], where each object is a dictionary of its
//   values by key in the order written plus "$class", a UID of a class
//   dictionary ("$classname", "$classes") that is stored once per class.
// An object, list or dictionary handed in twice is stored once and referred to
// twice; equal texts are stored once. Numbers encoded by key are stored inline
// in the object's dictionary, as the platform does for encodeInt: and friends.
// Texts are UTF-8; as in the platform's strings, a NUL character ends a text
// and bytes that are not UTF-8 are written as U+FFFD.
//
// Use the class-wide archivedDataWithRootObject, or make an archiver, encode
// into it from an Archivable's encodeWithCoder, and call finish.

#include "platform/foundation/ArchiveValue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class KeyedArchiver {
public:
    // The whole archive as binary property list bytes; none when it could not
    // be serialised.
    static std::optional<std::vector<std::uint8_t>> archivedDataWithRootObject(const ArchiveValue& root);
    // Writes the archive atomically (temporary file, flush, rename); false on
    // any failure, with the former file left in place.
    static bool archiveRootObject(const ArchiveValue& root, const std::string& toFile);

    KeyedArchiver();
    ~KeyedArchiver();
    KeyedArchiver(const KeyedArchiver&) = delete;
    KeyedArchiver& operator=(const KeyedArchiver&) = delete;

    // Encoding by key into the object being written (at the top level: into
    // "$top", where the root goes under "root").
    void encodeObject(const ArchiveValue& object, std::string_view key); // none writes the $null reference
    void encodeString(std::string_view text, std::string_view key);
    void encodeInt32(std::int32_t value, std::string_view key);
    void encodeInt64(std::int64_t value, std::string_view key);
    void encodeDouble(double value, std::string_view key);
    void encodeFloat(float value, std::string_view key);
    void encodeBool(bool value, std::string_view key);
    void encodeData(std::vector<std::uint8_t> bytes, std::string_view key);
    void encodeDate(ArchiveDate date, std::string_view key);
    void encodeFont(const FontDescription& font, std::string_view key);
    void encodeColor(const ArchivedColor& color, std::string_view key);

    // The binary property list of everything encoded; the archiver is spent.
    std::optional<std::vector<std::uint8_t>> finish();

private:
    struct State;
    class ObjectScope;

    std::uint64_t uidForObject(const ArchiveValue& object);
    std::uint64_t uidForShared(const ArchiveValue& object); // lists, dictionaries, objects
    std::uint64_t encodeValuesObject(const std::vector<std::string>& classNames,
                                     const std::function<void()>& encodeValues);

    std::unique_ptr<State> state_;
};

} // namespace platform
