/*
 * Builds a keyed archive as a libplist tree and serialises it to binary property list bytes. State
 * holds the $objects array, the $top dictionary and the current dictionary that keyed encoders
 * write into. ObjectScope points current at one object's dictionary while its values are written.
 * uidForObject maps each value to its index in $objects, reusing the index for equal texts, for a
 * shared part already seen by address, and for a class chain already stored. finish moves $top and
 * $objects into a root dictionary; a depth overrun or an empty class list makes it return none.
 */
#include "platform/foundation/KeyedArchiver.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/KeyedArchiveForms.h"
#include "platform/foundation/PlistHandle.h"
#include "platform/foundation/Utf8.h"

#include <unordered_map>

namespace platform {

using namespace archive_forms;

namespace {

// Copies the view into a std::string so libplist receives a NUL-terminated key, since a
// string_view's data need not end in one.
std::string nulTerminated(std::string_view text) {
    return std::string(text);
}

} // namespace

struct KeyedArchiver::State {
    using Uid = std::uint64_t;

    PlistHandle objects{plist_new_array()}; // "$objects"
    PlistHandle top{plist_new_dict()};      // "$top"
    plist_t current = nullptr;              // where keyed values go (owned by objects or top)
    // Holds the next index in $objects, so each uid is its node's position there; the $null entry
    // added by the constructor takes 0.
    Uid count = 0;
    // Keyed by the address of a shared part, so a list handed in twice gets one uid; keptAlive
    // keeps that address from being reused.
    std::unordered_map<const void*, Uid> uidsByIdentity;
    std::unordered_map<std::string, Uid> uidsByText;
    std::unordered_map<std::string, Uid> uidsByClassChain;
    // Keeps shared parts alive to the end, so that no address is reused by
    // another part while it still identifies one.
    std::vector<std::shared_ptr<const void>> keptAlive;
    // Counts the nesting of ObjectScopes and is compared with maximumObjectDepth before any object
    // is begun.
    int depth = 0;
    // Set on a depth overrun or an empty class list, after which finish returns none.
    bool failed = false;
    // Set by finish; every encoder then does nothing, because top and objects now belong to
    // finish's root.
    bool finished = false;

    Uid append(plist_t node) {
        plist_array_append_item(objects.get(), node);
        return count++;
    }

    void set(std::string_view key, plist_t node) {
        plist_dict_set_item(current, nulTerminated(key).c_str(), node);
    }

    // A new object dictionary in "$objects"; keyed values go into it until
    // the returned scope ends, then "$class" is added after them.
    Uid beginObject(plist_t& dictionary) {
        dictionary = plist_new_dict();
        return append(dictionary);
    }

    // Stores a class dictionary once per chain of names. For example, {"NSArray", "NSObject"}
    // becomes the key "NSArray\nNSObject\n", and a second array of that kind reuses its uid.
    Uid uidForClass(const std::vector<std::string>& classNames) {
        std::string chain;
        for (const auto& name : classNames) {
            chain += name;
            chain += '\n';
        }
        if (auto found = uidsByClassChain.find(chain); found != uidsByClassChain.end())
            return found->second;
        plist_t classes = plist_new_array();
        for (const auto& name : classNames)
            plist_array_append_item(classes, plist_new_string(name.c_str()));
        plist_t dictionary = plist_new_dict();
        plist_dict_set_item(dictionary, keyClasses, classes);
        // $classname is the first name, so classNames must not be empty; uidForShared checks this
        // before calling.
        plist_dict_set_item(dictionary, keyClassName, plist_new_string(classNames.front().c_str()));
        const Uid uid = append(dictionary);
        uidsByClassChain.emplace(std::move(chain), uid);
        return uid;
    }
};

// Makes an object dictionary the target of keyed values while it is written.
class KeyedArchiver::ObjectScope {
public:
    // Remembers the previous target, so a nested object puts back its parent's dictionary when the
    // scope ends, even during unwinding.
    ObjectScope(State& state, plist_t dictionary) : state_(state), previous_(state.current) {
        state_.current = dictionary;
        ++state_.depth;
    }
    ~ObjectScope() {
        state_.current = previous_;
        --state_.depth;
    }
    ObjectScope(const ObjectScope&) = delete;
    ObjectScope& operator=(const ObjectScope&) = delete;

private:
    State& state_;
    plist_t previous_;
};

std::optional<std::vector<std::uint8_t>> KeyedArchiver::archivedDataWithRootObject(const ArchiveValue& root) {
    KeyedArchiver archiver;
    archiver.encodeObject(root, keyRoot);
    return archiver.finish();
}

bool KeyedArchiver::archiveRootObject(const ArchiveValue& root, const std::string& toFile) {
    auto bytes = archivedDataWithRootObject(root);
    return bytes && writeFileAtomically(toFile, *bytes);
}

// Puts "$null" at index 0, so a None value and uid 0 both refer to it, and makes $top the first
// target of keyed values.
KeyedArchiver::KeyedArchiver() : state_(std::make_unique<State>()) {
    state_->append(plist_new_string(nullObjectName));
    state_->current = state_->top.get();
}

KeyedArchiver::~KeyedArchiver() = default;

void KeyedArchiver::encodeObject(const ArchiveValue& object, std::string_view key) {
    if (state_->finished)
        return;
    // Only the value's uid is stored under the key; the value itself lives in $objects.
    state_->set(key, plist_new_uid(uidForObject(object)));
}

void KeyedArchiver::encodeString(std::string_view text, std::string_view key) {
    encodeObject(ArchiveValue(text), key);
}

void KeyedArchiver::encodeInt32(std::int32_t value, std::string_view key) {
    encodeInt64(value, key);
}

// Negative values are cast to unsigned, so -1 becomes 18446744073709551615.
void KeyedArchiver::encodeInt64(std::int64_t value, std::string_view key) {
    if (!state_->finished)
        state_->set(key, plist_new_uint(static_cast<std::uint64_t>(value)));
}

void KeyedArchiver::encodeDouble(double value, std::string_view key) {
    if (!state_->finished)
        state_->set(key, plist_new_real(value));
}

void KeyedArchiver::encodeFloat(float value, std::string_view key) {
    encodeDouble(value, key);
}

void KeyedArchiver::encodeBool(bool value, std::string_view key) {
    if (!state_->finished)
        state_->set(key, plist_new_bool(value));
}

void KeyedArchiver::encodeData(std::vector<std::uint8_t> bytes, std::string_view key) {
    encodeObject(ArchiveValue::dataWithBytes(std::move(bytes)), key);
}

void KeyedArchiver::encodeDate(ArchiveDate date, std::string_view key) {
    encodeObject(ArchiveValue(date), key);
}

void KeyedArchiver::encodeFont(const FontDescription& font, std::string_view key) {
    encodeObject(ArchiveValue(font), key);
}

void KeyedArchiver::encodeColor(const ArchivedColor& color, std::string_view key) {
    encodeObject(ArchiveValue(color), key);
}

// Returns none on a second call or after a failure; a failure leaves finished unset.
std::optional<std::vector<std::uint8_t>> KeyedArchiver::finish() {
    State& state = *state_;
    if (state.finished || state.failed)
        return std::nullopt;
    state.finished = true;
    PlistHandle root(plist_new_dict());
    plist_dict_set_item(root.get(), keyArchiver, plist_new_string(archiverName));
    plist_dict_set_item(root.get(), keyVersion, plist_new_uint(archiverVersion));
    // release hands top and objects over to root, so each node has one owner when root's handle
    // frees the tree.
    plist_dict_set_item(root.get(), keyTop, state.top.release());
    plist_dict_set_item(root.get(), keyObjects, state.objects.release());
    char* buffer = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root.get(), &buffer, &length);
    // Owns the buffer that plist_to_bin allocated; a missing or empty buffer counts as failure.
    PlistBinaryBuffer owned(buffer);
    if (!owned || length == 0)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(owned.get());
    return std::vector<std::uint8_t>(bytes, bytes + length);
}

// Numbers, booleans and data get a new entry on every call, and only texts and shared parts are
// looked up first. None returns 0, the $null entry.
std::uint64_t KeyedArchiver::uidForObject(const ArchiveValue& object) {
    State& state = *state_;
    switch (object.kind()) {
    case ArchiveValue::Kind::None:
        return 0;
    case ArchiveValue::Kind::String: {
        // libplist cannot write ill-formed UTF-8 readably.
        std::string mended;
        if (!isValidUtf8(*object.string()))
            mended = repairedUtf8(*object.string());
        // Texts are deduplicated by their repaired form, so two inputs that repair to the same
        // text share one uid.
        const std::string& text = mended.empty() ? *object.string() : mended;
        if (auto found = state.uidsByText.find(text); found != state.uidsByText.end())
            return found->second;
        const auto uid = state.append(plist_new_string(text.c_str()));
        state.uidsByText.emplace(text, uid);
        return uid;
    }
    case ArchiveValue::Kind::Integer:
        return state.append(plist_new_uint(static_cast<std::uint64_t>(*object.integerValue())));
    case ArchiveValue::Kind::Real:
        return state.append(plist_new_real(*object.doubleValue()));
    case ArchiveValue::Kind::Boolean:
        return state.append(plist_new_bool(*object.boolValue()));
    case ArchiveValue::Kind::Data: {
        const auto& bytes = *object.data();
        return state.append(plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    // Dates, fonts and colours are written as new objects each time, without the identity lookup.
    case ArchiveValue::Kind::Date:
        return encodeValuesObject(
            dateClasses(), [&] { encodeDouble(object.date()->timeIntervalSinceReferenceDate, keyTime); });
    case ArchiveValue::Kind::Font:
        return encodeValuesObject(fontClasses(), [&] {
            const FontDescription& font = *object.font();
            encodeString(font.name, keyFontName);
            encodeString(font.familyName, keyFontFamilyName);
            encodeDouble(font.pointSize, keyFontPointSize);
            encodeBool(font.systemFont, keySystemFont);
        });
    case ArchiveValue::Kind::Color:
        return encodeValuesObject(colorClasses(), [&] {
            const ArchivedColor& color = *object.color();
            encodeInt32(4, keyColorComponentCount);
            encodeDouble(color.red, keyRed);
            encodeDouble(color.green, keyGreen);
            encodeDouble(color.blue, keyBlue);
            encodeDouble(color.alpha, keyAlpha);
            encodeData(rgbText(color), keyRGB);
            encodeInt32(2, keyColorSpace);
        });
    case ArchiveValue::Kind::Array:
    case ArchiveValue::Kind::Dictionary:
    case ArchiveValue::Kind::Object:
        return uidForShared(object);
    }
    return 0;
}

// Gives lists, dictionaries and objects a uid by the address of their shared storage. The same
// part met again, even while it is still being written, returns its first uid.
std::uint64_t KeyedArchiver::uidForShared(const ArchiveValue& object) {
    State& state = *state_;
    std::shared_ptr<const void> identity;
    if (object.kind() == ArchiveValue::Kind::Array)
        identity = object.array();
    else if (object.kind() == ArchiveValue::Kind::Dictionary)
        identity = object.dictionary();
    else
        identity = object.object();
    if (auto found = state.uidsByIdentity.find(identity.get()); found != state.uidsByIdentity.end())
        return found->second;
    // Checked after the lookup, so an object already written costs no depth; past 256 nested
    // scopes the archive fails and 0 is returned.
    if (state.depth >= maximumObjectDepth) {
        state.failed = true;
        return 0;
    }
    // The uid is known before the contents are written, so a part that refers
    // back to an object being written refers to it instead of recursing.
    plist_t dictionary = nullptr;
    const auto uid = state.beginObject(dictionary);
    state.uidsByIdentity.emplace(identity.get(), uid);
    // Holding a copy of the shared pointer keeps the address in uidsByIdentity from being given to
    // a new part while archiving.
    state.keptAlive.push_back(std::move(identity));
    {
        // Within this scope, encoders write into the new dictionary, including those an object
        // calls from encodeWithCoder.
        ObjectScope scope(state, dictionary);
        if (auto array = object.array()) {
            plist_t items = plist_new_array();
            for (const auto& item : array->items)
                plist_array_append_item(items, plist_new_uid(uidForObject(item)));
            plist_dict_set_item(dictionary, keyNSObjects, items);
        } else if (auto entries = object.dictionary()) {
            plist_t keys = plist_new_array();
            plist_t values = plist_new_array();
            for (const auto& [key, value] : entries->entries) {
                plist_array_append_item(keys, plist_new_uid(uidForObject(key)));
                plist_array_append_item(values, plist_new_uid(uidForObject(value)));
            }
            plist_dict_set_item(dictionary, keyNSKeys, keys);
            plist_dict_set_item(dictionary, keyNSObjects, values);
        } else {
            object.object()->encodeWithCoder(*this);
        }
    }
    // Class names come from the mutability for lists and dictionaries, and from the object itself
    // otherwise.
    std::vector<std::string> classes;
    if (auto array = object.array())
        classes = arrayClasses(array->mutability);
    else if (auto entries = object.dictionary())
        classes = dictionaryClasses(entries->mutability);
    else
        classes = object.object()->archiveClassNames();
    if (classes.empty()) {
        state.failed = true;
        // The uid is still returned, without a $class, and finish will yield none.
        return uid;
    }
    plist_dict_set_item(dictionary, keyClass, plist_new_uid(state.uidForClass(classes)));
    return uid;
}

// Writes a value object such as a date, font or colour: a new dictionary filled by encodeValues
// under an ObjectScope, then its $class.
std::uint64_t KeyedArchiver::encodeValuesObject(const std::vector<std::string>& classNames,
                                                const std::function<void()>& encodeValues) {
    State& state = *state_;
    // Uses the same depth bound as for shared parts, because encodeValues may itself encode
    // objects.
    if (state.depth >= maximumObjectDepth) {
        state.failed = true;
        return 0;
    }
    plist_t dictionary = nullptr;
    const auto uid = state.beginObject(dictionary);
    {
        ObjectScope scope(state, dictionary);
        encodeValues();
    }
    plist_dict_set_item(dictionary, keyClass, plist_new_uid(state.uidForClass(classNames)));
    return uid;
}

} // namespace platform
