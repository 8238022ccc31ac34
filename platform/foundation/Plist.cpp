/*
 * Converts between libplist's C node trees and the PlistValue tree, and holds PlistValue's typed
 * readers and dictionary and array edits. Parsing goes through parseFrom: it checks the size,
 * picks the binary or XML parser by the "bplist00" header, and only hands XML to libplist after
 * xmlLooksSafe passes. A Converter then walks the node tree into PlistValue, refusing deep or
 * unsupported trees and mending ill-formed UTF-8. Serializing goes the other way: toNode builds a
 * fresh node tree, which is owned by a PlistHandle while libplist writes it out. The output buffer
 * is copied into a vector and freed by its matching deleter.
 */
#include "platform/foundation/Plist.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PlistDate.h"
#include "platform/foundation/PlistHandle.h"
#include "platform/foundation/Utf8.h"
#include "platform/foundation/WholeNumber.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_set>

namespace platform {

namespace {

// Deeper trees are refused rather than risking the stack.
constexpr int kMaxDepth = 512;

// Frees with std::free what the converter gets back from libplist's getters: data bytes,
// dictionary keys and the dictionary iterator.
struct MallocFree {
    void operator()(void* pointer) const { std::free(pointer); }
};
using MallocString = std::unique_ptr<char, MallocFree>;

struct XmlBufferDeleter {
    void operator()(char* buffer) const { plist_to_xml_free(buffer); }
};

// One Converter serves one parse: it keeps the message of the failure that stopped the walk and
// the running count of texts mended along the way.
class Converter {
public:
    // Recursive: the root comes in at depth 0 and each array item or dictionary value at depth +
    // 1, so a value at depth 513 fails. A failure deep inside returns nullopt through every level,
    // leaving error_ as the innermost fail set it.
    std::optional<PlistValue> fromNode(plist_t node, int depth) {
        if (!node) {
            return fail("missing value");
        }
        if (depth > kMaxDepth) {
            return fail("nested too deeply");
        }
        switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t value = 0;
            plist_get_bool_val(node, &value);
            return PlistValue(value != 0);
        }
        // libplist holds integers as 64 unsigned bits; casting back gives -1 for
        // 0xFFFFFFFFFFFFFFFF, the same bits toNode writes for -1.
        case PLIST_UINT: {
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            // Negative integers are stored in two's complement.
            return PlistValue(static_cast<long long>(value));
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            return PlistValue(value);
        }
        case PLIST_STRING: {
            uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            // A null pointer from libplist becomes an empty text rather than a failure.
            return PlistValue(repaired(text ? std::string(text, length) : std::string()));
        }
        case PLIST_DATE:
            // plistDateSeconds clamps NaN and out-of-range dates, so the Date read can be written
            // back as the same value.
            return PlistValue(Date::dateWithTimeIntervalSinceReferenceDate(plistDateSeconds(node)));
        case PLIST_DATA: {
            char* raw = nullptr;
            uint64_t length = 0;
            plist_get_data_val(node, &raw, &length);
            // Owns the copy from the start, so it is freed even when the length is 0 and nothing
            // is copied out.
            MallocString bytes(raw);
            PlistValue::Data data;
            if (raw && length > 0) {
                data.assign(reinterpret_cast<uint8_t*>(raw), reinterpret_cast<uint8_t*>(raw) + length);
            }
            return PlistValue(std::move(data));
        }
        case PLIST_ARRAY: {
            PlistValue::Array array;
            const uint32_t count = plist_array_get_size(node);
            array.reserve(count);
            for (uint32_t i = 0; i < count; ++i) {
                auto item = fromNode(plist_array_get_item(node, i), depth + 1);
                if (!item) {
                    return std::nullopt;
                }
                array.push_back(std::move(*item));
            }
            return PlistValue(std::move(array));
        }
        case PLIST_DICT: {
            PlistValue::Dictionary dictionary;
            std::unordered_set<std::string> keys;
            plist_dict_iter iterator = nullptr;
            plist_dict_new_iter(node, &iterator);
            // The iterator is released through std::free on every return, including the early one
            // when a value fails to convert.
            MallocString iteratorOwner(static_cast<char*>(iterator));
            for (;;) {
                char* rawKey = nullptr;
                plist_t value = nullptr;
                plist_dict_next_item(node, iterator, &rawKey, &value);
                MallocString key(rawKey);
                // A null value marks the end of the dictionary; the key owner above still frees
                // whatever key came with it.
                if (!value) {
                    break;
                }
                auto item = fromNode(value, depth + 1);
                if (!item) {
                    return std::nullopt;
                }
                // A null key becomes the empty name. The key is mended after the value is
                // converted, so two keys that differ only in bad bytes can end up equal here.
                std::string name = repaired(key ? key.get() : "");
                // A key can occur twice in a damaged list (or once repaired);
                // the first one is the one looked up, so it is the one kept.
                if (keys.insert(name).second) {
                    dictionary.push_back({std::move(name), std::move(*item)});
                }
            }
            return PlistValue(std::move(dictionary));
        }
        case PLIST_UID:
            // UIDs only occur in keyed archives, which are not read through this path.
            return fail("keyed-archive reference in a plain property list");
        default:
            return fail("unknown value type");
        }
    }

    // Meaningful only after fromNode returned nullopt.
    const std::string& error() const { return error_; }
    // parseFrom logs this count once per parse.
    int repairedTexts() const { return repairedTexts_; }

private:
    // Ill-formed UTF-8 could not be written back (libplist drops or mangles
    // it into a list it cannot read), so it is mended here.
    std::string repaired(std::string text) {
        if (repairUtf8(text)) {
            ++repairedTexts_;
        }
        return text;
    }

    std::optional<PlistValue> fail(const char* what) {
        error_ = what;
        return std::nullopt;
    }
    std::string error_;
    int repairedTexts_ = 0;
};

// libplist aborts on a text or key holding a NUL character; valid XML has none,
// neither raw nor as a character reference.
bool xmlLooksSafe(std::span<const std::uint8_t> bytes) {
    if (std::memchr(bytes.data(), 0, bytes.size())) {
        return false;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    for (auto at = text.find("&#"); at != std::string_view::npos; at = text.find("&#", at + 2)) {
        std::size_t i = at + 2;
        if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
            ++i;
        }
        const std::size_t digits = i;
        while (i < text.size() && text[i] == '0') {
            ++i;
        }
        if (i > digits && i < text.size() && text[i] == ';') {
            return false;
        }
    }
    return true;
}

// Returns a new tree that the caller frees; serialize holds it in a PlistHandle.
plist_t toNode(const PlistValue& value) {
    switch (value.type()) {
    case PlistValue::Type::Boolean:
        return plist_new_bool(value.asBool() ? 1 : 0);
    case PlistValue::Type::Integer:
        // Reinterprets the bits, so negative integers come back unchanged through the PLIST_UINT
        // case above.
        return plist_new_uint(static_cast<uint64_t>(value.asInteger()));
    case PlistValue::Type::Real:
        return plist_new_real(value.asReal());
    case PlistValue::Type::String:
        // libplist gets valid UTF-8 even when the caller stored bad bytes.
        return plist_new_string(repairedUtf8(value.asString()).c_str());
    case PlistValue::Type::Date:
        return newPlistDate(value.asDate().timeIntervalSinceReferenceDate());
    case PlistValue::Type::Data: {
        const auto& data = value.asData();
        return plist_new_data(reinterpret_cast<const char*>(data.data()), data.size());
    }
    case PlistValue::Type::Array: {
        plist_t array = plist_new_array();
        for (const auto& item : value.asArray()) {
            plist_array_append_item(array, toNode(item));
        }
        return array;
    }
    case PlistValue::Type::Dictionary: {
        plist_t dictionary = plist_new_dict();
        for (const auto& entry : value.asDictionary()) {
            const std::string key = repairedUtf8(entry.key);
            // Keys compared after mending: if two entries mend to the same key, the earlier one is
            // written and the later dropped.
            if (!plist_dict_get_item(dictionary, key.c_str())) { // the first of equal keys, as find
                plist_dict_set_item(dictionary, key.c_str(), toNode(entry.value));
            }
        }
        return dictionary;
    }
    }
    // Reached only for a type value outside the enum; an empty dictionary still gives the caller a
    // tree to free.
    return plist_new_dict();
}

} // namespace

// Numbers are true when nonzero, so NaN reads as true. Texts, dates, data and containers always
// read as false, even the text "true".
bool PlistValue::asBool() const {
    switch (type()) {
    case Type::Boolean:
        return std::get<bool>(value_);
    case Type::Integer:
        return std::get<long long>(value_) != 0;
    case Type::Real:
        return std::get<double>(value_) != 0.0;
    default:
        return false;
    }
}

long long PlistValue::asInteger() const {
    switch (type()) {
    case Type::Integer:
        return std::get<long long>(value_);
    case Type::Real:
        // A real that wholeNumber gives no value for reads as 0.
        return wholeNumber<long long>(std::get<double>(value_)).value_or(0);
    case Type::Boolean:
        return std::get<bool>(value_) ? 1 : 0;
    default:
        return 0;
    }
}

double PlistValue::asReal() const {
    switch (type()) {
    case Type::Real:
        return std::get<double>(value_);
    case Type::Integer:
        // Integers beyond 2^53 in size lose their low bits in the conversion.
        return static_cast<double>(std::get<long long>(value_));
    case Type::Boolean:
        return std::get<bool>(value_) ? 1.0 : 0.0;
    default:
        return 0.0;
    }
}

const std::string& PlistValue::asString() const {
    // A function-local static, so the reference returned for another kind stays valid for the
    // whole run.
    static const std::string empty;
    auto* text = std::get_if<std::string>(&value_);
    return text ? *text : empty;
}

Date PlistValue::asDate() const {
    auto* date = std::get_if<Date>(&value_);
    return date ? *date : Date();
}

const PlistValue::Data& PlistValue::asData() const {
    static const Data empty;
    auto* data = std::get_if<Data>(&value_);
    return data ? *data : empty;
}

const PlistValue::Array& PlistValue::asArray() const {
    static const Array empty;
    auto* array = std::get_if<Array>(&value_);
    return array ? *array : empty;
}

const PlistValue::Dictionary& PlistValue::asDictionary() const {
    static const Dictionary empty;
    auto* dictionary = std::get_if<Dictionary>(&value_);
    return dictionary ? *dictionary : empty;
}

// Linear scan in stored order, returning the first equal key. A value of any other kind has no
// entries and so gives null.
const PlistValue* PlistValue::find(const std::string& key) const {
    for (const auto& entry : asDictionary()) {
        if (entry.key == key) {
            return &entry.value;
        }
    }
    return nullptr;
}

// Keeps the entry's position when replacing. Turning a non-dictionary into a dictionary discards
// its old value.
void PlistValue::set(const std::string& key, PlistValue value) {
    if (!isDictionary()) {
        value_ = Dictionary{};
    }
    auto& dictionary = std::get<Dictionary>(value_);
    for (auto& entry : dictionary) {
        if (entry.key == key) {
            entry.value = std::move(value);
            return;
        }
    }
    dictionary.push_back({key, std::move(value)});
}

void PlistValue::append(PlistValue value) {
    if (!isArray()) {
        value_ = Array{};
    }
    std::get<Array>(value_).push_back(std::move(value));
}

// variant equality: values of different kinds are unequal, a NaN real is unequal to itself, and
// dictionaries compare entry by entry in order, so the same entries in another order differ.
bool PlistValue::operator==(const PlistValue& other) const {
    return value_ == other.value_;
}

namespace {

// origin only labels the log line about mended texts.
PlistResult parseFrom(std::span<const std::uint8_t> bytes, std::string_view origin) {
    if (bytes.empty()) {
        return {std::nullopt, "empty input"};
    }
    // libplist takes lengths as 32-bit counts.
    if (bytes.size() > std::numeric_limits<uint32_t>::max()) {
        return {std::nullopt, "input too large"};
    }
    const auto* data = reinterpret_cast<const char*>(bytes.data());
    const auto length = static_cast<uint32_t>(bytes.size());
    PlistHandle root;
    // Anything without the binary header is treated as XML. Input that xmlLooksSafe rejects leaves
    // root empty and ends as "not a property list".
    if (length >= 8 && std::memcmp(data, "bplist00", 8) == 0) {
        root = plistFromBinary(bytes);
    } else if (xmlLooksSafe(bytes)) {
        plist_t node = nullptr;
        plist_from_xml(data, length, &node);
        root.reset(node);
    }
    if (!root) {
        return {std::nullopt, "not a property list"};
    }
    Converter converter;
    auto value = converter.fromNode(static_cast<plist_t>(root.get()), 0);
    if (!value) {
        return {std::nullopt, converter.error()};
    }
    // Mending is not an error: the value is still returned, and the log tells how many texts were
    // changed.
    if (converter.repairedTexts() > 0) {
        log(std::string(origin) + ": " + std::to_string(converter.repairedTexts()) +
            " texts were not valid UTF-8; their bad bytes now read as U+FFFD");
    }
    return {std::move(value), {}};
}

} // namespace

PlistResult Plist::parse(std::span<const std::uint8_t> bytes) {
    return parseFrom(bytes, "Property list");
}

// Passes the path as origin, so the log names the file; read failures keep readWholeFile's
// message.
PlistResult Plist::readFile(const std::string& path) {
    std::string error;
    auto bytes = readWholeFile(path, &error);
    if (!bytes) {
        return {std::nullopt, error};
    }
    return parseFrom(*bytes, path);
}

// Returns an empty vector when libplist produces no buffer. Each buffer goes back through its own
// free function: plist_to_bin_free or plist_to_xml_free.
std::vector<std::uint8_t> Plist::serialize(const PlistValue& value, PlistFormat format) {
    PlistHandle root(toNode(value));
    char* raw = nullptr;
    uint32_t length = 0;
    std::vector<std::uint8_t> bytes;
    if (format == PlistFormat::Binary) {
        plist_to_bin(static_cast<plist_t>(root.get()), &raw, &length);
        PlistBinaryBuffer buffer(raw);
        if (raw) {
            bytes.assign(raw, raw + length);
        }
    } else {
        plist_to_xml(static_cast<plist_t>(root.get()), &raw, &length);
        std::unique_ptr<char, XmlBufferDeleter> buffer(raw);
        if (raw) {
            bytes.assign(raw, raw + length);
        }
    }
    return bytes;
}

bool Plist::writeFile(const PlistValue& value, const std::string& path, PlistFormat format) {
    auto bytes = serialize(value, format);
    // An empty serialization counts as failure, and the file on disk is left as it was.
    return !bytes.empty() && writeFileAtomically(path, bytes);
}

} // namespace platform
