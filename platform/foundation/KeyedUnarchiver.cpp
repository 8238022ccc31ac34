/*
 * Reads a binary property list in the keyed-archive layout back into ArchiveValue trees and
 * registry-built objects. unarchive saves and restores the thread's count of mended texts around
 * unarchiveCounted. unarchiveCounted checks and parses the bytes, indexes "$objects" by UID, sets
 * the current dictionary to "$top" and reads its root key through decodeObject. decodeReference
 * reads dictionary objects by resolving their class and then running decodeCurrent with that
 * object as the current dictionary; each finished one is stored so later references return it. The
 * first failure is kept in error_, and once failed() is true most read paths return none, zero or
 * nullopt at once.
 */
#include "platform/foundation/KeyedUnarchiver.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/KeyedArchiveForms.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PlistDate.h"
#include "platform/foundation/PlistHandle.h"
#include "platform/foundation/Utf8.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <unordered_map>
#include <utility>

namespace platform {

using namespace archive_forms;

namespace {

// Slot 0 means not yet read; a decoded value at index i is recorded as i + 1, so that 0 stays free
// for this state.
constexpr std::uint32_t slotUnread = 0;
// Marks an object whose reading has started and not finished; meeting it again while reading means
// a cycle.
constexpr std::uint32_t slotReading = std::numeric_limits<std::uint32_t>::max();

// None means a decode function from the registry reads the object rather than code here.
enum class BuiltIn { None, Array, Dictionary, Date, String, Data, Font, Color };

struct BuiltInName {
    const char* name;
    BuiltIn kind;
    ArchiveMutability mutability;
};

// Matched by exact name only; a name that is neither here nor registered cannot decide a class.
constexpr BuiltInName builtInNames[] = {
    {"NSMutableArray", BuiltIn::Array, ArchiveMutability::Mutable},
    {"NSArray", BuiltIn::Array, ArchiveMutability::Immutable},
    {"NSMutableDictionary", BuiltIn::Dictionary, ArchiveMutability::Mutable},
    {"NSDictionary", BuiltIn::Dictionary, ArchiveMutability::Immutable},
    {"NSDate", BuiltIn::Date, ArchiveMutability::Immutable},
    {"NSMutableString", BuiltIn::String, ArchiveMutability::Mutable},
    {"NSString", BuiltIn::String, ArchiveMutability::Immutable},
    {"NSMutableData", BuiltIn::Data, ArchiveMutability::Mutable},
    {"NSData", BuiltIn::Data, ArchiveMutability::Immutable},
    {"UIFont", BuiltIn::Font, ArchiveMutability::Immutable},
    {"UIColor", BuiltIn::Color, ArchiveMutability::Immutable},
};

// Linear scan over the fixed table; nullptr when the name is absent.
const BuiltInName* builtInNamed(std::string_view name) {
    for (const auto& entry : builtInNames) {
        if (name == entry.name)
            return &entry;
    }
    return nullptr;
}

// A libplist key must end in NUL; keys are short, so a stack copy suffices.
// The dictionary is the current object's, which is always a dictionary (or
// none); libplist checks the kind again itself.
plist_t dictionaryItem(plist_t dictionary, std::string_view key) {
    // With no current dictionary every key reads as missing.
    if (!dictionary)
        return nullptr;
    // Keys of up to 127 bytes fit with their NUL: a 10-byte key fills buffer[0..9] and buffer[10]
    // gets the NUL.
    char buffer[128];
    if (key.size() < sizeof buffer) {
        std::memcpy(buffer, key.data(), key.size());
        buffer[key.size()] = '\0';
        return plist_dict_get_item(dictionary, buffer);
    }
    // The temporary string lives to the end of the full expression, so its c_str stays valid for
    // the lookup.
    return plist_dict_get_item(dictionary, std::string(key).c_str());
}

// Texts mended while the current archive is read (see stringOf).
thread_local int repairedTexts = 0;

// Ill-formed UTF-8 is mended on reading: libplist would write it back as a
// list that it cannot read, and the notebook would be gone after its next save.
std::string stringOf(plist_t node) {
    std::uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    // A null pointer from libplist reads as empty text.
    std::string result = text ? std::string(text, length) : std::string();
    // repairUtf8 reports whether it changed the text; the per-thread count lets unarchive log once
    // per archive.
    if (repairUtf8(result))
        ++repairedTexts;
    return result;
}

// Turns a non-container, non-UID node into a value; dictionaries, arrays and UIDs give nullopt so
// each caller chooses its own failure.
std::optional<ArchiveValue> scalarOf(plist_t node) {
    switch (plist_get_node_type(node)) {
    case PLIST_STRING:
        return ArchiveValue(stringOf(node));
    case PLIST_UINT: {
        std::uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return ArchiveValue::numberWithInteger(static_cast<std::int64_t>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return ArchiveValue::numberWithDouble(value);
    }
    case PLIST_BOOLEAN: {
        std::uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return ArchiveValue::numberWithBool(value != 0);
    }
    case PLIST_DATA: {
        std::uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes);
        // A null data pointer reads as empty bytes.
        return ArchiveValue::dataWithBytes(bytes ? std::vector<std::uint8_t>(begin, begin + length)
                                                 : std::vector<std::uint8_t>());
    }
    case PLIST_DATE:
        return ArchiveValue(ArchiveDate{plistDateSeconds(node)});
    default:
        return std::nullopt;
    }
}

// Booleans count as numbers too, so the numeric decoders accept them.
bool isNumberNode(plist_t node) {
    const auto type = plist_get_node_type(node);
    return type == PLIST_UINT || type == PLIST_REAL || type == PLIST_BOOLEAN;
}

// "NSRGB" text: up to four decimal components separated by spaces, NUL-ended.
std::optional<ArchivedColor> colorFromRGBText(const std::vector<std::uint8_t>& bytes) {
    std::string text(bytes.begin(), bytes.end());
    // Cuts at the first NUL; with none, find gives npos and substr keeps the whole text.
    text = text.substr(0, text.find('\0'));
    std::istringstream stream(text);
    // The classic locale keeps '.' as the decimal point whatever the global locale is.
    stream.imbue(std::locale::classic());
    // Alpha defaults to 1, so "0.5 0.25 1" reads as red 0.5, green 0.25, blue 1, alpha 1.
    double components[4] = {0, 0, 0, 1};
    int count = 0;
    // Stops after four numbers or at the first token that does not parse: "1 0 x" leaves count at
    // 2.
    while (count < 4 && stream >> components[count])
        ++count;
    // Fewer than three components is unreadable; decodeColorBody fails the archive on this.
    if (count < 3)
        return std::nullopt;
    return ArchivedColor{components[0], components[1], components[2], components[3]};
}

} // namespace

// Either builtIn is set with its mutability, or decode points into the registry snapshot held by
// State; name is "$classname", used in messages.
struct KeyedUnarchiver::ResolvedClass {
    BuiltIn builtIn = BuiltIn::None;
    ArchiveMutability mutability = ArchiveMutability::Immutable;
    const ArchiveClassRegistry::DecodeFunction* decode = nullptr;
    std::string name;
};

namespace {

// node points into the tree owned by State's plist handle.
struct ObjectEntry {
    plist_t node;
    // Unread, being read (a reference back to it is a cycle), or one more
    // than its index in the decoded values.
    std::uint32_t slot;
};

struct DecodeTables {
    std::vector<ObjectEntry> objects; // "$objects", indexed once
    std::vector<ArchiveValue> decoded;
};

// The tables are reused from call to call on a thread (unless a decode
// function reads another archive meanwhile): fresh large blocks per call make
// malloc consolidate its free lists each time, a cost as large as the reading.
class DecodeTablesLease {
public:
    // The first lease on a thread takes the shared tables; a nested lease, from a decode function
    // reading another archive, takes its own so the outer read's tables stay intact.
    DecodeTablesLease() : tables_(inUse_ ? &own_ : &shared_) { inUse_ = true; }
    ~DecodeTablesLease() {
        // clear keeps the capacity, which is what makes reuse worthwhile.
        tables_->objects.clear();
        tables_->decoded.clear();
        // A nested lease must not clear inUse_, since the outer lease still holds the shared
        // tables.
        if (tables_ != &shared_)
            return;
        // Past 1,048,576 entries of capacity the tables are dropped, so one large archive does not
        // keep its memory for the thread's lifetime.
        if (shared_.objects.capacity() > (1u << 20))
            shared_ = DecodeTables();
        inUse_ = false;
    }
    // A copy would release the shared tables twice.
    DecodeTablesLease(const DecodeTablesLease&) = delete;
    DecodeTablesLease& operator=(const DecodeTablesLease&) = delete;
    DecodeTables& tables() { return *tables_; }

private:
    static thread_local DecodeTables shared_;
    static thread_local bool inUse_;
    DecodeTables own_;
    DecodeTables* tables_;
};

thread_local DecodeTables DecodeTablesLease::shared_;
thread_local bool DecodeTablesLease::inUse_ = false;

} // namespace

// Owns everything one read needs: the parsed tree, the leased tables, the class snapshot, resolved
// classes, the current object's dictionary and the nesting depth.
struct KeyedUnarchiver::State {
    using Uid = std::uint64_t;

    // Declared first: the values decoded hold no libplist nodes, but the
    // tables point into the tree, so the tree goes last.
    PlistHandle plist;
    DecodeTablesLease lease;
    // These references bind at construction to the lease's tables, which works only because lease
    // is declared, and so built, before them.
    std::vector<ObjectEntry>& objects = lease.tables().objects;
    std::vector<ArchiveValue>& decoded = lease.tables().decoded;
    // Holding the snapshot keeps alive the table that ResolvedClass::decode points into.
    std::shared_ptr<const ArchiveClassRegistry::Table> classes;
    // Keyed by the UID of the class description, so objects sharing a class resolve it once;
    // unordered_map keeps element addresses across inserts, so returned pointers stay valid.
    std::unordered_map<Uid, ResolvedClass> resolvedClasses;
    // The dictionary the decode* methods read keys from; it starts as "$top".
    plist_t current = nullptr;
    // Compared with maximumObjectDepth before each nested object is read.
    int depth = 0;
};

UnarchiveResult KeyedUnarchiver::unarchiveObjectWithData(std::span<const std::uint8_t> bytes,
                                                         const ArchiveClassRegistry& registry) {
    // "Keyed archive" names the source in the repair log line.
    return unarchive(bytes, registry, "Keyed archive");
}

UnarchiveResult KeyedUnarchiver::unarchive(std::span<const std::uint8_t> bytes,
                                           const ArchiveClassRegistry& registry, std::string_view origin) {
    // A decode function may read another archive meanwhile; each counts its own.
    const int repairedBefore = std::exchange(repairedTexts, 0);
    // All reading, including nested archives read by decode functions, happens inside this call.
    UnarchiveResult result = unarchiveCounted(bytes, registry);
    // One log line per archive, however many texts were mended.
    if (repairedTexts > 0)
        log(std::string(origin) + ": " + std::to_string(repairedTexts) +
            " texts were not valid UTF-8; their bad bytes now read as U+FFFD");
    // Restores the outer archive's count, so a nested read's repairs are not added to it.
    repairedTexts = repairedBefore;
    return result;
}

UnarchiveResult KeyedUnarchiver::unarchiveCounted(std::span<const std::uint8_t> bytes,
                                                  const ArchiveClassRegistry& registry) {
    // plist_from_bin takes a 32-bit length.
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max())
        return {{}, "archive too large"};
    // The bytes are checked before libplist parses them; any problem text found is passed on.
    if (auto problem = checkBinaryPlist(bytes))
        return {{}, "not a readable property list: " + *problem};
    // State exists before parsing so the handle owns the tree from the start and frees it on every
    // early return below.
    auto state = std::make_unique<State>();
    plist_t root = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()),
                   &root);
    state->plist.reset(root);
    if (!root)
        return {{}, "not a readable property list"};
    if (plist_get_node_type(root) != PLIST_DICT)
        return {{}, "not a keyed archive"};
    plist_t archiver = plist_dict_get_item(root, keyArchiver);
    // "$archiver" must be a string equal to archiverName.
    if (!archiver || plist_get_node_type(archiver) != PLIST_STRING || stringOf(archiver) != archiverName)
        return {{}, "not a keyed archive"};
    plist_t objects = plist_dict_get_item(root, keyObjects);
    plist_t top = plist_dict_get_item(root, keyTop);
    if (!objects || plist_get_node_type(objects) != PLIST_ARRAY || !top ||
        plist_get_node_type(top) != PLIST_DICT)
        return {{}, "keyed archive without objects or top"};
    plist_t rootReference = plist_dict_get_item(top, keyRoot);
    // The root must be a UID under the root key in "$top".
    if (!rootReference || plist_get_node_type(rootReference) != PLIST_UID)
        return {{}, "keyed archive without a root"};

    // Indexing once keeps each reference O(1); libplist's own item lookup walks the list.
    const std::uint32_t count = plist_array_get_size(objects);
    state->objects.reserve(count);
    plist_array_iter iterator = nullptr;
    plist_array_new_iter(objects, &iterator);
    // The vector index equals the UID, so references index it directly; every entry starts unread.
    for (plist_t item = nullptr;;) {
        plist_array_next_item(objects, iterator, &item);
        if (!item)
            break;
        state->objects.push_back({item, slotUnread});
    }
    // libplist's iterator is released with free.
    std::free(iterator);
    state->classes = registry.snapshot();
    // decodeObject(keyRoot) then reads the root reference from "$top".
    state->current = top;

    // State moves into the unarchiver and is destroyed with it on return, after value has been
    // taken out.
    KeyedUnarchiver unarchiver(std::move(state));
    ArchiveValue value = unarchiver.decodeObject(keyRoot);
    // On failure any partial value is dropped and only the reason is returned.
    if (unarchiver.failed())
        return {{}, unarchiver.error_};
    return {std::move(value), {}};
}

UnarchiveResult KeyedUnarchiver::unarchiveObjectWithFile(const std::string& path,
                                                         const ArchiveClassRegistry& registry) {
    std::string error;
    auto bytes = readWholeFile(path, &error);
    // With no reason from readWholeFile, a generic message naming the path is used.
    if (!bytes)
        return {{}, error.empty() ? "can't read " + path : error};
    // The path names the source in the repair log line.
    return unarchive(*bytes, registry, path);
}

KeyedUnarchiver::KeyedUnarchiver(std::unique_ptr<State> state) : state_(std::move(state)) {}

KeyedUnarchiver::~KeyedUnarchiver() = default;

bool KeyedUnarchiver::containsValue(std::string_view key) const {
    // True for any node under key, even a UID 0 reference that decodeObject reads as none.
    return dictionaryItem(state_->current, key) != nullptr;
}

void KeyedUnarchiver::failWithError(std::string reason) {
    // The first reason is kept; an empty one is replaced so that failed() still turns true.
    if (error_.empty())
        error_ = reason.empty() ? "unreadable archive" : std::move(reason);
}

std::string KeyedUnarchiver::wrongKindMessage(std::string_view key) {
    return "value of the wrong kind for key \"" + std::string(key) + "\"";
}

ArchiveValue KeyedUnarchiver::decodeObject(std::string_view key) {
    if (failed())
        return {};
    plist_t node = dictionaryItem(state_->current, key);
    // A missing key reads as none without failing.
    if (!node)
        return {};
    if (plist_get_node_type(node) == PLIST_UID) {
        std::uint64_t uid = 0;
        plist_get_uid_val(node, &uid);
        return decodeReference(uid);
    }
    // Numbers and texts written inline read as themselves.
    if (auto scalar = scalarOf(node))
        return std::move(*scalar);
    // An inline array or dictionary is not accepted as a value.
    failWithError(wrongKindMessage(key));
    return {};
}

ArchiveValue KeyedUnarchiver::decodeReference(std::uint64_t uid) {
    State& state = *state_;
    // UID 0 reads as none.
    if (uid == 0 || failed())
        return {};
    // With five objects, UIDs 1 to 4 are valid.
    if (uid >= state.objects.size()) {
        failWithError("reference outside the archive's objects");
        return {};
    }
    plist_t node = state.objects[uid].node;
    // Strings, numbers and data are rebuilt on each reference; only dictionary objects take a
    // slot.
    if (plist_get_node_type(node) != PLIST_DICT) {
        if (auto scalar = scalarOf(node))
            return std::move(*scalar);
        failWithError("object of an unknown kind");
        return {};
    }
    const std::uint32_t slot = state.objects[uid].slot;
    // The object refers back to one still being read above it.
    if (slot == slotReading) {
        failWithError("reference cycle between objects");
        return {};
    }
    if (slot != slotUnread)
        return state.decoded[slot - 1];
    if (state.depth >= maximumObjectDepth) {
        failWithError("objects nested too deep");
        return {};
    }
    const ResolvedClass* resolved = resolveClass(node);
    if (!resolved)
        return {};

    // Marked before reading, so any reference back to it during its own reading is caught as a
    // cycle.
    state.objects[uid].slot = slotReading;
    plist_t previous = state.current;
    // Switching current makes the class's reads take keys from this object; restoring it
    // afterwards lets the caller go on with its own keys.
    state.current = node;
    ++state.depth;
    ArchiveValue value = decodeCurrent(*resolved);
    --state.depth;
    state.current = previous;
    // A failed object is not stored; its slot stays marked as reading, but every later call
    // returns early on failed().
    if (failed())
        return {};
    state.decoded.push_back(value);
    // The first object stored makes decoded hold one value, so its slot becomes 1 and later
    // references read decoded[0].
    state.objects[uid].slot = static_cast<std::uint32_t>(state.decoded.size());
    return value;
}

const KeyedUnarchiver::ResolvedClass* KeyedUnarchiver::resolveClass(void* objectNode) {
    State& state = *state_;
    plist_t reference = plist_dict_get_item(objectNode, keyClass);
    std::uint64_t uid = 0;
    // "$class" must be a UID reference.
    if (!reference || plist_get_node_type(reference) != PLIST_UID) {
        failWithError("object without a class");
        return nullptr;
    }
    plist_get_uid_val(reference, &uid);
    // A cached class has already passed the checks below.
    if (auto found = state.resolvedClasses.find(uid); found != state.resolvedClasses.end())
        return &found->second;
    // The class description must be a dictionary among the objects.
    if (uid == 0 || uid >= state.objects.size() ||
        plist_get_node_type(state.objects[uid].node) != PLIST_DICT) {
        failWithError("object whose class is not a class description");
        return nullptr;
    }
    plist_t classNode = state.objects[uid].node;
    plist_t nameNode = plist_dict_get_item(classNode, keyClassName);
    if (!nameNode || plist_get_node_type(nameNode) != PLIST_STRING) {
        failWithError("class description without a name");
        return nullptr;
    }
    // The names are "$classname" then the string entries of "$classes" in order; entries of other
    // kinds are skipped.
    std::vector<std::string> names{stringOf(nameNode)};
    if (plist_t chain = plist_dict_get_item(classNode, keyClasses);
        chain && plist_get_node_type(chain) == PLIST_ARRAY) {
        const std::uint32_t count = plist_array_get_size(chain);
        for (std::uint32_t i = 0; i < count; ++i) {
            plist_t entry = plist_array_get_item(chain, i);
            if (plist_get_node_type(entry) == PLIST_STRING)
                names.push_back(stringOf(entry));
        }
    }
    // The first name along the chain that is known decides, as the platform
    // falls back to a superclass it knows.
    ResolvedClass resolved;
    resolved.name = names.front();
    bool known = false;
    for (const auto& name : names) {
        // For each name the registry is tried before the built-ins, so a registered decode
        // function for a built-in name takes precedence; with names {"Custom", "NSArray"} and
        // Custom unregistered, the built-in array reading is used.
        if (auto registered = state.classes->find(name); registered != state.classes->end()) {
            resolved.decode = &registered->second;
            known = true;
        } else if (auto builtIn = builtInNamed(name)) {
            resolved.builtIn = builtIn->kind;
            resolved.mutability = builtIn->mutability;
            known = true;
        }
        if (known)
            break;
    }
    // No name on the chain was known; the message names "$classname".
    if (!known) {
        failWithError("object of unknown class " + resolved.name);
        return nullptr;
    }
    // Cached under the class UID; the pointer into the map stays valid for the rest of the read.
    return &state.resolvedClasses.emplace(uid, std::move(resolved)).first->second;
}

ArchiveValue KeyedUnarchiver::decodeCurrent(const ResolvedClass& resolved) {
    switch (resolved.builtIn) {
    case BuiltIn::None: {
        // The decode function receives this unarchiver and reads its keys through the decode*
        // methods.
        auto object = (*resolved.decode)(*this);
        // A null object without a reason still fails, naming the class.
        if (!object && !failed())
            failWithError("class " + resolved.name + " could not read its object");
        // A decode function may fail the archive yet return an object; that object is discarded.
        return failed() ? ArchiveValue() : ArchiveValue(std::move(object));
    }
    case BuiltIn::Array:
        return decodeArrayBody(resolved.mutability);
    case BuiltIn::Dictionary:
        return decodeDictionaryBody(resolved.mutability);
    case BuiltIn::Date: {
        plist_t time = dictionaryItem(state_->current, keyTime);
        // The number check here is what the dereferences below rely on.
        if (!time || !isNumberNode(time)) {
            failWithError("date without a time");
            return {};
        }
        return ArchiveValue(ArchiveDate{*scalarOf(time)->doubleValue()});
    }
    case BuiltIn::String: {
        auto text = decodeString(keyNSString);
        if (!text && !failed())
            failWithError("text without its characters");
        return failed() ? ArchiveValue() : ArchiveValue(std::move(*text));
    }
    case BuiltIn::Data: {
        // The key under keyNSData is preferred, then the one under keyNSBytes; with neither the
        // value is empty data, not a failure.
        auto bytes = containsValue(keyNSData) ? decodeData(keyNSData) : decodeData(keyNSBytes);
        return failed()
                   ? ArchiveValue()
                   : ArchiveValue::dataWithBytes(bytes ? std::move(*bytes) : std::vector<std::uint8_t>());
    }
    case BuiltIn::Font: {
        FontDescription font;
        // Missing keys give an empty name, 0 points or false; a wrong kind fails the archive.
        font.name = decodeString(keyFontName).value_or(std::string());
        font.familyName = decodeString(keyFontFamilyName).value_or(std::string());
        font.pointSize = decodeDouble(keyFontPointSize);
        font.systemFont = decodeBool(keySystemFont);
        return failed() ? ArchiveValue() : ArchiveValue(std::move(font));
    }
    case BuiltIn::Color:
        return decodeColorBody();
    }
    // Every BuiltIn value returns above; this gives none if none matched.
    return {};
}

ArchiveValue KeyedUnarchiver::decodeArrayBody(ArchiveMutability mutability) {
    plist_t items = dictionaryItem(state_->current, keyNSObjects);
    if (!items || plist_get_node_type(items) != PLIST_ARRAY) {
        failWithError("list without its objects");
        return {};
    }
    // referencesIn fails on a non-UID entry; the loop below then yields none for every entry, and
    // the failure is returned.
    auto references = referencesIn(items);
    std::vector<ArchiveValue> values;
    values.reserve(references.size());
    for (auto uid : references)
        values.push_back(decodeReference(uid));
    return failed() ? ArchiveValue() : ArchiveValue::arrayWithItems(std::move(values), mutability);
}

ArchiveValue KeyedUnarchiver::decodeDictionaryBody(ArchiveMutability mutability) {
    plist_t keys = dictionaryItem(state_->current, keyNSKeys);
    plist_t values = dictionaryItem(state_->current, keyNSObjects);
    // Keys and objects must be arrays of the same length, since they pair by index.
    if (!keys || !values || plist_get_node_type(keys) != PLIST_ARRAY ||
        plist_get_node_type(values) != PLIST_ARRAY ||
        plist_array_get_size(keys) != plist_array_get_size(values)) {
        failWithError("dictionary without matching keys and objects");
        return {};
    }
    auto keyReferences = referencesIn(keys);
    auto valueReferences = referencesIn(values);
    std::vector<std::pair<ArchiveValue, ArchiveValue>> entries;
    entries.reserve(keyReferences.size());
    // If either list held a non-reference, failed() is already true and the loop does not run, so
    // valueReferences[i] is never read past its end.
    for (std::size_t i = 0; i < keyReferences.size() && !failed(); ++i) {
        // The key is read in its own statement so it is decoded before its value; the order of
        // evaluating the arguments to emplace_back is unspecified.
        ArchiveValue key = decodeReference(keyReferences[i]);
        entries.emplace_back(std::move(key), decodeReference(valueReferences[i]));
    }
    return failed() ? ArchiveValue() : ArchiveValue::dictionaryWithEntries(std::move(entries), mutability);
}

// Tries, in order, red/green/blue components, a white level, NSRGB text, then NSWhite text.
ArchiveValue KeyedUnarchiver::decodeColorBody() {
    ArchivedColor color;
    // A colour without alpha is opaque.
    const double alpha = containsValue(keyAlpha) ? decodeDouble(keyAlpha) : 1.0;
    if (containsValue(keyRed)) {
        // Missing green or blue read as 0.
        color = {decodeDouble(keyRed), decodeDouble(keyGreen), decodeDouble(keyBlue), alpha};
    } else if (containsValue(keyWhite)) {
        const double white = decodeDouble(keyWhite);
        color = {white, white, white, alpha};
    } else if (auto text = decodeData(keyRGB)) {
        auto parsed = colorFromRGBText(*text);
        if (!parsed) {
            failWithError("colour with unreadable components");
            return {};
        }
        color = *parsed;
    } else if (auto white = decodeData(keyNSWhite)) {
        std::string text(white->begin(), white->end());
        double level = 0;
        std::istringstream stream(text.substr(0, text.find('\0')));
        stream.imbue(std::locale::classic());
        if (!(stream >> level)) {
            failWithError("colour with unreadable components");
            return {};
        }
        // NSWhite text carries one level and no alpha.
        color = {level, level, level, 1};
    } else if (!failed()) {
        failWithError("colour without components");
    }
    return failed() ? ArchiveValue() : ArchiveValue(color);
}

// Collects UIDs in order and stops at the first non-UID, failing the archive and returning what it
// had so far.
std::vector<std::uint64_t> KeyedUnarchiver::referencesIn(void* array) {
    std::vector<std::uint64_t> references;
    references.reserve(plist_array_get_size(array));
    plist_array_iter iterator = nullptr;
    plist_array_new_iter(array, &iterator);
    for (plist_t item = nullptr;;) {
        plist_array_next_item(array, iterator, &item);
        if (!item)
            break;
        if (plist_get_node_type(item) != PLIST_UID) {
            failWithError("list entry that is not a reference");
            break;
        }
        std::uint64_t uid = 0;
        plist_get_uid_val(item, &uid);
        references.push_back(uid);
    }
    std::free(iterator);
    return references;
}

// Finds a number stored directly under key or through a UID reference; a UID 0 reads as none.
void* KeyedUnarchiver::numberNode(std::string_view key) {
    if (failed())
        return nullptr;
    plist_t node = dictionaryItem(state_->current, key);
    if (!node)
        return nullptr;
    if (plist_get_node_type(node) == PLIST_UID) {
        std::uint64_t uid = 0;
        plist_get_uid_val(node, &uid);
        if (uid == 0)
            return nullptr;
        // A UID out of range leaves no node, which then fails as the wrong kind.
        node = uid < state_->objects.size() ? state_->objects[uid].node : nullptr;
    }
    if (!node || !isNumberNode(node)) {
        failWithError(wrongKindMessage(key));
        return nullptr;
    }
    return node;
}

std::int64_t KeyedUnarchiver::decodeInt64(std::string_view key) {
    plist_t node = numberNode(key);
    if (!node)
        return 0;
    // numberNode returned a number node, which lets scalarOf's result be dereferenced here.
    auto value = scalarOf(node)->integerValue();
    // An integer value missing from the number fails the archive as out of range.
    if (!value) {
        failWithError("number out of range for key \"" + std::string(key) + "\"");
        return 0;
    }
    return *value;
}

std::int32_t KeyedUnarchiver::decodeInt32(std::string_view key) {
    // 3,000,000,000 exceeds 2,147,483,647 and fails, giving 0; a missing key gives 0 from
    // decodeInt64, which is in range.
    const std::int64_t value = decodeInt64(key);
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        failWithError("number too large for 32 bits for key \"" + std::string(key) + "\"");
        return 0;
    }
    return static_cast<std::int32_t>(value);
}

double KeyedUnarchiver::decodeDouble(std::string_view key) {
    plist_t node = numberNode(key);
    // Missing, none or failed reads as 0.0.
    return node ? *scalarOf(node)->doubleValue() : 0.0;
}

float KeyedUnarchiver::decodeFloat(std::string_view key) {
    // Narrowed from the double value.
    return static_cast<float>(decodeDouble(key));
}

bool KeyedUnarchiver::decodeBool(std::string_view key) {
    plist_t node = numberNode(key);
    // Missing, none or failed reads as false.
    return node ? *scalarOf(node)->boolValue() : false;
}

std::optional<std::string> KeyedUnarchiver::decodeString(std::string_view key) {
    if (failed())
        return std::nullopt;
    // Texts are the most common value; read them without a detour through a value.
    plist_t node = dictionaryItem(state_->current, key);
    // A reference straight to a string object is read without building a value; anything else goes
    // through decodeObject below.
    if (node && plist_get_node_type(node) == PLIST_UID) {
        std::uint64_t uid = 0;
        plist_get_uid_val(node, &uid);
        if (uid > 0 && uid < state_->objects.size() &&
            plist_get_node_type(state_->objects[uid].node) == PLIST_STRING)
            return stringOf(state_->objects[uid].node);
    }
    ArchiveValue value = decodeObject(key);
    // Missing, $null or already failed all give nullopt.
    if (value.isNone())
        return std::nullopt;
    if (auto text = value.string())
        return *text;
    failWithError(wrongKindMessage(key));
    return std::nullopt;
}

// The value under key when read finds its kind in it; none when missing; any
// other kind fails the archive.
template <class T>
std::optional<T> KeyedUnarchiver::decodeOfKind(std::string_view key, const T* (ArchiveValue::*read)() const) {
    // read is a member accessor of ArchiveValue that gives null when the value is of another kind.
    ArchiveValue value = decodeObject(key);
    if (const T* found = (value.*read)())
        return *found;
    // A none value is not an error; a present value of another kind is.
    if (!value.isNone())
        failWithError(wrongKindMessage(key));
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> KeyedUnarchiver::decodeData(std::string_view key) {
    // Data under key, nullopt when missing, failure on another kind.
    return decodeOfKind(key, &ArchiveValue::data);
}

std::optional<ArchiveDate> KeyedUnarchiver::decodeDate(std::string_view key) {
    return decodeOfKind(key, &ArchiveValue::date);
}

std::optional<FontDescription> KeyedUnarchiver::decodeFont(std::string_view key) {
    return decodeOfKind(key, &ArchiveValue::font);
}

std::optional<ArchivedColor> KeyedUnarchiver::decodeColor(std::string_view key) {
    return decodeOfKind(key, &ArchiveValue::color);
}

std::shared_ptr<const ArchiveArray> KeyedUnarchiver::decodeArray(std::string_view key) {
    ArchiveValue value = decodeObject(key);
    // A none value gives a null pointer without failing; any other non-array kind fails.
    if (!value.isNone() && !value.array())
        failWithError(wrongKindMessage(key));
    return value.array();
}

std::shared_ptr<const ArchiveDictionary> KeyedUnarchiver::decodeDictionary(std::string_view key) {
    ArchiveValue value = decodeObject(key);
    // A none value gives a null pointer without failing; any other non-dictionary kind fails.
    if (!value.isNone() && !value.dictionary())
        failWithError(wrongKindMessage(key));
    return value.dictionary();
}

} // namespace platform
