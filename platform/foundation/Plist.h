#pragma once
// Property lists: a small value tree (dictionary, array, text, integer, real,
// boolean, date, data) read from and written to the XML and binary forms,
// through libplist's C API. Damaged or foreign input gives an error, never a
// crash. Keyed-archive references (UIDs) are not plain property-list values
// and are rejected here; the keyed archiver reads those itself.

#include "platform/foundation/Date.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

class PlistValue;

struct PlistEntry;

class PlistValue {
public:
    enum class Type { Boolean, Integer, Real, String, Date, Data, Array, Dictionary };
    using Data = std::vector<std::uint8_t>;
    using Array = std::vector<PlistValue>;
    using Dictionary = std::vector<PlistEntry>; // in the order read or inserted

    // Defined below PlistEntry: a constructor may need to destroy a
    // Dictionary, which needs the complete entry type.
    PlistValue();
    PlistValue(bool value);
    PlistValue(int value);
    PlistValue(long long value);
    PlistValue(double value);
    PlistValue(std::string value);
    PlistValue(const char* value);
    PlistValue(platform::Date value);
    PlistValue(Data value);
    PlistValue(Array value);
    PlistValue(Dictionary value);

    static PlistValue dictionary();
    static PlistValue array();

    Type type() const { return static_cast<Type>(value_.index()); }
    bool isDictionary() const { return type() == Type::Dictionary; }
    bool isArray() const { return type() == Type::Array; }
    bool isString() const { return type() == Type::String; }

    // Readers give the empty value of their kind for another kind; integers
    // and reals convert into each other.
    bool asBool() const;
    long long asInteger() const;
    double asReal() const;
    const std::string& asString() const;
    platform::Date asDate() const;
    const Data& asData() const;
    const Array& asArray() const;
    const Dictionary& asDictionary() const;

    // Dictionary access: the value under `key`, or null.
    const PlistValue* find(const std::string& key) const;
    // Sets (replacing in place, or appending) a dictionary entry; a value of
    // another kind becomes an empty dictionary first.
    void set(const std::string& key, PlistValue value);
    // Array access: appends; a value of another kind becomes an empty array first.
    void append(PlistValue value);

    bool operator==(const PlistValue& other) const;

private:
    std::variant<bool, long long, double, std::string, platform::Date, Data, Array, Dictionary> value_;
};

struct PlistEntry {
    std::string key;
    PlistValue value;
    bool operator==(const PlistEntry&) const = default;
};

inline PlistValue::PlistValue() : value_(Dictionary{}) {}
inline PlistValue::PlistValue(bool value) : value_(value) {}
inline PlistValue::PlistValue(int value) : value_(static_cast<long long>(value)) {}
inline PlistValue::PlistValue(long long value) : value_(value) {}
inline PlistValue::PlistValue(double value) : value_(value) {}
inline PlistValue::PlistValue(std::string value) : value_(std::move(value)) {}
inline PlistValue::PlistValue(const char* value) : value_(std::string(value)) {}
inline PlistValue::PlistValue(platform::Date value) : value_(value) {}
inline PlistValue::PlistValue(Data value) : value_(std::move(value)) {}
inline PlistValue::PlistValue(Array value) : value_(std::move(value)) {}
inline PlistValue::PlistValue(Dictionary value) : value_(std::move(value)) {}
inline PlistValue PlistValue::dictionary() {
    return PlistValue(Dictionary{});
}
inline PlistValue PlistValue::array() {
    return PlistValue(Array{});
}

enum class PlistFormat { Xml, Binary };

struct PlistResult {
    std::optional<PlistValue> value;
    std::string error; // set when value is empty
    explicit operator bool() const { return value.has_value(); }
};

class Plist {
public:
    // Reads either form (told apart by the binary header).
    static PlistResult parse(std::span<const std::uint8_t> bytes);
    static PlistResult readFile(const std::string& path);

    static std::vector<std::uint8_t> serialize(const PlistValue& value, PlistFormat format);
    // Writes atomically (temporary file, flush, rename). Returns false on failure.
    static bool writeFile(const PlistValue& value, const std::string& path, PlistFormat format);
};

} // namespace platform
