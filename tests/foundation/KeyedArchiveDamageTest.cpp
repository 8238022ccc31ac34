/*
 * Feeds the keyed-archive reader damaged, hand-built and random input, and checks that each read
 * either fails with an error and no root or yields a value that survives rewriting.
 * BinaryPlistBuilder lays out binary property list objects byte by byte. HandMadeArchive wraps it
 * to build the keyed-archive frame around entries whose UIDs the test picks, so a test can point
 * at objects that do not exist, form cycles or store the wrong kinds. The fixture keeps a registry
 * of sample classes and one valid archived notebook, which the truncation and bit-flip tests use
 * as their starting bytes.
 */
#include "tests/foundation/KeyedArchiveTestGraph.h"

#include "platform/foundation/BinaryPlistCheck.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PlistHandle.h"
#include "tests/support/PlistComparison.h"

#include <gtest/gtest.h>

#include <random>

using namespace platform;
using namespace archive_test;
using testing_support::expandedText;

namespace {

// Builds binary property lists by hand, to make input no writer would make.
// References and lengths are two bytes wide at most.
class BinaryPlistBuilder {
public:
    using Bytes = std::vector<std::uint8_t>;

    // Returns the object's position, which is the reference other objects use to point at it; the
    // first object added is 0. The position is cast to 16 bits to match the two-byte references
    // that build declares.
    std::uint16_t add(Bytes object) {
        objects_.push_back(std::move(object));
        return static_cast<std::uint16_t>(objects_.size() - 1);
    }
    // Replaces an object already added; at() throws std::out_of_range for an index that add never
    // returned, so placeholders must be added first.
    void set(std::uint16_t index, Bytes object) { objects_.at(index) = std::move(object); }

    // A marker byte with the item count, then one two-byte reference per item, as the binary
    // property list format lays out arrays.
    static Bytes array(const std::vector<std::uint16_t>& references) {
        Bytes bytes = marker(0xA0, references.size());
        appendReferences(bytes, references);
        return bytes;
    }
    // The marker counts key references only, then all keys are written, then all values. Callers
    // must pass lists of equal length so that the key at position i pairs with the value at
    // position i.
    static Bytes dictionary(const std::vector<std::uint16_t>& keys,
                            const std::vector<std::uint16_t>& values) {
        Bytes bytes = marker(0xD0, keys.size());
        appendReferences(bytes, keys);
        appendReferences(bytes, values);
        return bytes;
    }
    // Writes each char as one byte with no check, so a test can put bytes that are not ASCII or
    // UTF-8, or an embedded NUL, into a text object.
    static Bytes ascii(std::string_view text) {
        Bytes bytes = marker(0x50, text.size());
        for (char c : text)
            bytes.push_back(static_cast<std::uint8_t>(c));
        return bytes;
    }
    // Uses the one-byte form below 256 and the two-byte big-endian form otherwise; for example 300
    // becomes 0x81 0x01 0x2C.
    static Bytes uid(std::uint16_t value) {
        if (value < 256)
            return {0x80, static_cast<std::uint8_t>(value)};
        return {0x81, static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    }
    // A one-byte integer object, so it holds only 0 to 255.
    static Bytes integer(std::uint8_t value) { return {0x10, value}; }

    // Writes the "bplist00" header, then each object in the order added while noting where it
    // starts, then a table of those four-byte offsets, then the trailer giving offset size 4,
    // reference size 2, object count, top object and table start. Every value is big-endian, and
    // the trailer comes last because readers locate the offset table through it.
    Bytes build(std::uint16_t top) const {
        Bytes bytes{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
        std::vector<std::uint32_t> offsets;
        for (const auto& object : objects_) {
            offsets.push_back(static_cast<std::uint32_t>(bytes.size()));
            bytes.insert(bytes.end(), object.begin(), object.end());
        }
        const std::uint64_t table = bytes.size();
        for (auto offset : offsets)
            append(bytes, offset, 4);
        // Six unused bytes open the trailer; with the two size bytes and three eight-byte fields
        // the trailer is 32 bytes.
        Bytes trailer(6, 0);
        trailer.push_back(4); // offset size
        trailer.push_back(2); // reference size
        append(trailer, objects_.size(), 8);
        append(trailer, top, 8);
        append(trailer, table, 8);
        bytes.insert(bytes.end(), trailer.begin(), trailer.end());
        return bytes;
    }

private:
    // Counts below 15 fit in the marker's low four bits. Larger counts set those bits to 0x0f and
    // follow with a two-byte integer object; for example an array of 20 items gives 0xAF 0x11 0x00
    // 0x14.
    static Bytes marker(std::uint8_t type, std::size_t count) {
        if (count < 15)
            return {static_cast<std::uint8_t>(type | count)};
        return {static_cast<std::uint8_t>(type | 0x0f), 0x11, static_cast<std::uint8_t>(count >> 8),
                static_cast<std::uint8_t>(count)};
    }
    // Writes the low size bytes of value, most significant first; for example 258 with size 4
    // gives 00 00 01 02.
    static void append(Bytes& bytes, std::uint64_t value, int size) {
        for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
            bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
    static void appendReferences(Bytes& bytes, const std::vector<std::uint16_t>& references) {
        for (auto reference : references)
            append(bytes, reference, 2);
    }

    // Encoded objects indexed by reference; build lays them out in this order.
    std::vector<Bytes> objects_;
};

// A keyed archive whose "$objects" entries are made by hand. Property list
// objects 0 to 8 are the frame (root dictionary, its keys, "$top", the root
// UID, the "$objects" list); entry 0 of "$objects" is "$null".
class HandMadeArchive {
public:
    using Bytes = BinaryPlistBuilder::Bytes;

    // Nine empty placeholders keep references 0 to 8 for the frame whatever entries follow.
    // Objects 1 to 5 get their texts now, while 0, 6, 7 and 8 depend on the root and the entry
    // list and are set in build. "$null" is then added as plist object 9 and becomes UID 0.
    HandMadeArchive() {
        for (int i = 0; i < 9; ++i)
            plist_.add({});
        plist_.set(1, BinaryPlistBuilder::ascii("$archiver"));
        plist_.set(2, BinaryPlistBuilder::ascii("NSKeyedArchiver"));
        plist_.set(3, BinaryPlistBuilder::ascii("$top"));
        plist_.set(4, BinaryPlistBuilder::ascii("$objects"));
        plist_.set(5, BinaryPlistBuilder::ascii("root"));
        entry(BinaryPlistBuilder::ascii("$null"));
    }
    // A property list object outside "$objects" (keys, UIDs, lists).
    std::uint16_t plain(Bytes bytes) { return plist_.add(std::move(bytes)); }
    // Adds a new text object on every call, so equal keys are stored as separate objects.
    std::uint16_t key(std::string_view text) { return plain(BinaryPlistBuilder::ascii(text)); }
    std::uint16_t uid(std::uint16_t value) { return plain(BinaryPlistBuilder::uid(value)); }
    // An entry of "$objects"; returns its UID.
    std::uint16_t entry(Bytes bytes) {
        // The entry's plist reference goes into the "$objects" list. Readers use the entry's
        // position in that list as its UID, not its plist reference.
        entries_.push_back(plist_.add(std::move(bytes)));
        return static_cast<std::uint16_t>(entries_.size() - 1);
    }
    // A class description entry.
    std::uint16_t classNamed(std::string_view name) {
        // The class dictionary has "$classname" only, with no "$classes" chain.
        return entry(BinaryPlistBuilder::dictionary({key("$classname")}, {key(name)}));
    }
    // An array entry whose items are the given UIDs (one may be itself: pass its future UID).
    std::uint16_t arrayOf(const std::vector<std::uint16_t>& uids, std::uint16_t classUid) {
        // Each item becomes its own UID object outside "$objects". entry is called last, after all
        // the plain objects, so the UID returned equals nextUid() taken before the call.
        std::vector<std::uint16_t> items;
        for (auto value : uids)
            items.push_back(uid(value));
        return entry(BinaryPlistBuilder::dictionary(
            {key("NS.objects"), key("$class")}, {plain(BinaryPlistBuilder::array(items)), uid(classUid)}));
    }
    // The UID the next entry will get. Plain objects never change entries_, so the value stays
    // right across key, uid and plain calls, which lets a list name itself or a list made after
    // it.
    std::uint16_t nextUid() const { return static_cast<std::uint16_t>(entries_.size()); }

    // Fills the placeholders: 7 is the root UID, 6 the "$top" dictionary mapping "root" to it, 8
    // the "$objects" list of all entries, and 0 the top dictionary with "$archiver", "$top" and
    // "$objects" but no "$version". A later call sets them again, so build may run more than once.
    Bytes build(std::uint16_t rootUid) {
        plist_.set(7, BinaryPlistBuilder::uid(rootUid));
        plist_.set(6, BinaryPlistBuilder::dictionary({5}, {7}));
        plist_.set(8, BinaryPlistBuilder::array(entries_));
        plist_.set(0, BinaryPlistBuilder::dictionary({1, 3, 4}, {2, 6, 8}));
        return plist_.build(0);
    }

private:
    BinaryPlistBuilder plist_;
    std::vector<std::uint16_t> entries_;
};

class KeyedArchiveDamage : public ::testing::Test {
protected:
    // Every test starts from the sample classes and a six-page notebook archived by the real
    // writer; the truncation and bit-flip tests damage copies of valid_.
    KeyedArchiveDamage() {
        registerSampleClasses(registry_);
        auto bytes = KeyedArchiver::archivedDataWithRootObject(ArchiveValue(makeNotebook(6)));
        EXPECT_TRUE(bytes);
        valid_ = *bytes;
    }
    // Reads with the fixture's registry, so hand-made class names decode only if they match the
    // sample classes.
    UnarchiveResult read(const std::vector<std::uint8_t>& bytes) {
        return KeyedUnarchiver::unarchiveObjectWithData(bytes, registry_);
    }

    ArchiveClassRegistry registry_;
    std::vector<std::uint8_t> valid_;
};

} // namespace

TEST_F(KeyedArchiveDamage, HandMadeArchiveReadsWhenWellFormed) {
    // Guards the builder itself: a list of two numbers reads back.
    HandMadeArchive archive;
    const auto one = archive.entry(BinaryPlistBuilder::integer(1));
    const auto two = archive.entry(BinaryPlistBuilder::integer(2));
    const auto arrayClass = archive.classNamed("NSArray");
    // The numbers get UIDs 1 and 2, the class 3 and the list 4. Entry 1 is listed twice and reads
    // back as two equal numbers.
    const auto list = archive.arrayOf({one, two, one}, arrayClass);
    auto result = read(archive.build(list));
    ASSERT_TRUE(result) << result.error;
    // An "NSArray" class reads back as an immutable list.
    EXPECT_EQ(result.root, ArchiveValue::arrayWithItems({ArchiveValue::numberWithInteger(1),
                                                         ArchiveValue::numberWithInteger(2),
                                                         ArchiveValue::numberWithInteger(1)},
                                                        ArchiveMutability::Immutable));
}

TEST_F(KeyedArchiveDamage, BrokenReferencesAndClassesAreErrors) {
    struct Case {
        const char* name;
        // Builds the damaged entries on the archive passed in and returns the finished bytes.
        std::function<std::vector<std::uint8_t>(HandMadeArchive&)> make;
    };
    // Each case runs on a fresh archive in which only UID 0, "$null", exists beforehand, so UIDs
    // such as 77, 90 and 200 point past every entry.
    const std::vector<Case> cases{
        {"list that contains itself",
         [](HandMadeArchive& a) {
             const auto arrayClass = a.classNamed("NSMutableArray");
             // The class took UID 1, so the list made next gets UID 2, and its only item points
             // back at itself.
             const auto self = a.nextUid();
             return a.build(a.arrayOf({self}, arrayClass));
         }},
        {"two lists that contain each other",
         [](HandMadeArchive& a) {
             const auto arrayClass = a.classNamed("NSMutableArray");
             // The first list, UID 2, points to UID 3. The second list takes UID 3 and points back
             // to 2.
             const auto first = a.nextUid();
             a.arrayOf({static_cast<std::uint16_t>(first + 1)}, arrayClass);
             a.arrayOf({first}, arrayClass);
             return a.build(first);
         }},
        {"root beyond the objects", [](HandMadeArchive& a) { return a.build(200); }},
        {"item beyond the objects",
         [](HandMadeArchive& a) { return a.build(a.arrayOf({90}, a.classNamed("NSArray"))); }},
        {"class beyond the objects", [](HandMadeArchive& a) { return a.build(a.arrayOf({}, 77)); }},
        {"class that is $null", [](HandMadeArchive& a) { return a.build(a.arrayOf({}, 0)); }},
        {"class that is a text",
         [](HandMadeArchive& a) {
             // The class UID points at a text entry, not a class dictionary.
             return a.build(a.arrayOf({}, a.entry(BinaryPlistBuilder::ascii("NSArray"))));
         }},
        {"class of no known name",
         [](HandMadeArchive& a) { return a.build(a.arrayOf({}, a.classNamed("Unheard"))); }},
        {"object without a class",
         [](HandMadeArchive& a) {
             // A dictionary with a value but no "$class" key.
             return a.build(
                 a.entry(BinaryPlistBuilder::dictionary({a.key("NS.time")}, {a.plain({0x10, 1})})));
         }},
        {"list whose items are not references",
         [](HandMadeArchive& a) {
             const auto arrayClass = a.classNamed("NSArray");
             // The list's item is a plain text object, not a UID.
             return a.build(a.entry(BinaryPlistBuilder::dictionary(
                 {a.key("NS.objects"), a.key("$class")},
                 {a.plain(BinaryPlistBuilder::array({a.key("x")})), a.uid(arrayClass)})));
         }},
        {"list without its items",
         [](HandMadeArchive& a) {
             const auto arrayClass = a.classNamed("NSArray");
             // A list dictionary with "$class" but no "NS.objects".
             return a.build(a.entry(BinaryPlistBuilder::dictionary({a.key("$class")}, {a.uid(arrayClass)})));
         }},
        {"date whose time is a text",
         [](HandMadeArchive& a) {
             const auto dateClass = a.classNamed("NSDate");
             // "NS.time" refers to a text object instead of a number.
             return a.build(a.entry(BinaryPlistBuilder::dictionary({a.key("NS.time"), a.key("$class")},
                                                                   {a.key("soon"), a.uid(dateClass)})));
         }},
        {"a UID as a plain entry",
         [](HandMadeArchive& a) { return a.build(a.entry(BinaryPlistBuilder::uid(1))); }},
    };
    // Every case must fail with a message and no root; SCOPED_TRACE names the case in any failure.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        HandMadeArchive archive;
        auto result = read(testCase.make(archive));
        EXPECT_FALSE(result);
        EXPECT_FALSE(result.error.empty());
        EXPECT_TRUE(result.root.isNone());
    }
}

TEST_F(KeyedArchiveDamage, DeepNestingOfObjectsIsAnErrorNotAStackOverflow) {
    HandMadeArchive archive;
    const auto arrayClass = archive.classNamed("NSArray");
    // Nesting starts from an empty list. The copy read at depth 200 holds 201 lists and the final
    // archive 300, so the reader's limit lies between those counts.
    std::uint16_t inner = archive.arrayOf({}, arrayClass);
    for (int depth = 1; depth < 300; ++depth) {
        inner = archive.arrayOf({inner}, arrayClass);
        if (depth == 200) {
            // Far deeper than what the system writes still reads.
            HandMadeArchive copy = archive;
            EXPECT_TRUE(read(copy.build(inner)));
        }
    }
    EXPECT_EQ(read(archive.build(inner)).error, "objects nested too deep");

    BinaryPlistBuilder plist;
    // A raw property list of 5001 nested arrays with no keyed-archive frame. checkBinaryPlist, the
    // archive reader and plistFromBinary must each reject it.
    std::uint16_t previous = plist.add(BinaryPlistBuilder::array({}));
    for (int depth = 0; depth < 5000; ++depth)
        previous = plist.add(BinaryPlistBuilder::array({previous}));
    auto bytes = plist.build(previous);
    EXPECT_EQ(checkBinaryPlist(bytes), "nesting too deep");
    EXPECT_FALSE(read(bytes));
    EXPECT_FALSE(plistFromBinary(bytes));
}

TEST_F(KeyedArchiveDamage, PropertyListsThatWouldRunAwayAreRefused) {
    // Each level refers twice to the one below: the parser would copy 2^40 nodes.
    BinaryPlistBuilder expanding;
    std::uint16_t below = expanding.add(BinaryPlistBuilder::ascii("x"));
    // Only 41 objects are stored, but expanding each shared reference into its own copy doubles
    // the count at every level.
    for (int level = 0; level < 40; ++level)
        below = expanding.add(BinaryPlistBuilder::array({below, below}));
    EXPECT_EQ(checkBinaryPlist(expanding.build(below)), "too many nodes once shared parts are expanded");

    BinaryPlistBuilder cyclic;
    // Object 0 refers to object 1, and object 1 refers back to 0.
    cyclic.add(BinaryPlistBuilder::array({1}));
    cyclic.add(BinaryPlistBuilder::array({0}));
    EXPECT_EQ(checkBinaryPlist(cyclic.build(0)), "reference cycle");

    BinaryPlistBuilder nul;
    nul.add(BinaryPlistBuilder::array({1}));
    // A three-byte text with a NUL in the middle. The string_view's explicit length keeps the NUL,
    // where a plain literal would stop at it.
    nul.add(BinaryPlistBuilder::ascii(std::string_view("a\0b", 3)));
    EXPECT_EQ(checkBinaryPlist(nul.build(0)), "text with a NUL character");
    // The embedded NUL makes the archive reader fail too, not only the checker.
    EXPECT_FALSE(read(nul.build(0)));

    BinaryPlistBuilder badKey;
    // Key and value both point at object 1, an integer.
    badKey.add(BinaryPlistBuilder::dictionary({1}, {1}));
    badKey.add(BinaryPlistBuilder::integer(3));
    EXPECT_EQ(checkBinaryPlist(badKey.build(0)), "dictionary key that is not a string");

    // Sharing within bounds is fine: a writer that stores equal texts once.
    BinaryPlistBuilder shared;
    const auto text = shared.add(BinaryPlistBuilder::ascii("same"));
    // Four references to one text stay within the node limit, so the check reports nothing.
    shared.add(BinaryPlistBuilder::array({text, text, text, text}));
    EXPECT_EQ(checkBinaryPlist(shared.build(1)), std::nullopt);
}

TEST_F(KeyedArchiveDamage, ForeignPropertyListsAreNotArchives) {
    BinaryPlistBuilder list;
    // A property list whose top object is a list holding one text, not a dictionary.
    list.add(BinaryPlistBuilder::array({1}));
    list.add(BinaryPlistBuilder::ascii("hello"));
    EXPECT_EQ(read(list.build(0)).error, "not a keyed archive");

    BinaryPlistBuilder otherArchiver;
    // A dictionary whose "$archiver" names another archiver gets the same message as the list.
    otherArchiver.add(BinaryPlistBuilder::dictionary({1}, {2}));
    otherArchiver.add(BinaryPlistBuilder::ascii("$archiver"));
    otherArchiver.add(BinaryPlistBuilder::ascii("NSArchiver"));
    EXPECT_EQ(read(otherArchiver.build(0)).error, "not a keyed archive");

    const std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>";
    // XML property list text and empty input must fail as well.
    EXPECT_FALSE(read(std::vector<std::uint8_t>(xml.begin(), xml.end())));
    EXPECT_FALSE(read({}));
}

TEST_F(KeyedArchiveDamage, EveryTruncationIsRejected) {
    ASSERT_TRUE(read(valid_));
    // Every prefix, from empty up to one byte short of the whole archive, must fail with no root.
    // ASSERT stops at the first length that reads, and the message names that length.
    for (std::size_t length = 0; length < valid_.size(); ++length) {
        std::vector<std::uint8_t> prefix(valid_.begin(),
                                         valid_.begin() + static_cast<std::ptrdiff_t>(length));
        auto result = read(prefix);
        ASSERT_FALSE(result) << "length " << length;
        ASSERT_TRUE(result.root.isNone());
    }
}

TEST_F(KeyedArchiveDamage, RandomAndBitFlippedInputNeverCrashes) {
    // A fixed seed makes every run try the same damage, so a failure can be replayed.
    std::mt19937 random(20261214);
    auto byte = [&] { return static_cast<std::uint8_t>(random() & 0xff); };
    int readable = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::uint8_t> bytes = valid_;
        // Each round damages 1 to 8 positions of a fresh copy, each either by toggling one bit or
        // by overwriting the whole byte with a random value.
        const int flips = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < flips; ++i) {
            // Positions are drawn over the whole archive, so the header, objects, offset table and
            // trailer can all be hit.
            const auto at = random() % bytes.size();
            if (random() % 2)
                bytes[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
            else
                bytes[at] = byte();
        }
        auto result = read(bytes);
        if (!result) {
            // A failed read must never leave a partial root behind.
            EXPECT_TRUE(result.root.isNone());
            continue;
        }
        ++readable; // a flip in a text or a number can leave a valid archive
        // What was read is written and read again, and then stays the same.
        auto written = KeyedArchiver::archivedDataWithRootObject(result.root);
        ASSERT_TRUE(written) << "round " << round;
        auto again = read(*written);
        ASSERT_TRUE(again) << "round " << round << ": " << again.error;
        auto third = KeyedArchiver::archivedDataWithRootObject(again.root);
        ASSERT_TRUE(third);
        EXPECT_EQ(expandedText(*third), expandedText(*written)) << "round " << round;
    }
    for (int round = 0; round < 2000; ++round) {
        // Random buffers of 0 to 599 bytes. Odd rounds get the "bplist00" header, so half the
        // inputs pass the header check and reach the rest of the parser.
        std::vector<std::uint8_t> bytes(random() % 600);
        for (auto& value : bytes)
            value = byte();
        if (round % 2 && bytes.size() >= 8)
            std::copy_n("bplist00", 8, bytes.begin());
        // Random bytes are expected never to form a keyed archive.
        EXPECT_FALSE(read(bytes));
    }
    // The flips were not all in harmless places.
    EXPECT_LT(readable, 3000);
}

TEST_F(KeyedArchiveDamage, TextsThatAreNotUtf8ReadRepairedAndTheArchiveSurvivesItsNextSave) {
    // A text box whose font name holds bytes that are not UTF-8.
    HandMadeArchive archive;
    const auto fontClass = archive.classNamed("UIFont");
    // Four bytes that are not valid UTF-8. Each one becomes its own U+FFFD, as the check on the
    // font name expects.
    const auto name = archive.entry(BinaryPlistBuilder::ascii("\xAC\x9A\x87\x8B"));
    // A value stored inline under "UIFontPointSize", outside "$objects" and with no UID.
    const auto size = archive.plain({0x23, 0x40, 0x30, 0, 0, 0, 0, 0, 0});
    const auto font = archive.entry(BinaryPlistBuilder::dictionary(
        {archive.key("UIFontName"), archive.key("UIFontPointSize"), archive.key("$class")},
        {archive.uid(name), size, archive.uid(fontClass)}));
    const auto boxClass = archive.classNamed("TextBoxConfiguration");
    // ASCII letters followed by one byte that is not valid UTF-8; only that byte becomes U+FFFD.
    const auto text = archive.entry(BinaryPlistBuilder::ascii("caf\xE9"));
    const auto box = archive.entry(BinaryPlistBuilder::dictionary(
        {archive.key("TextValue"), archive.key("FontValue"), archive.key("$class")},
        {archive.uid(text), archive.uid(font), archive.uid(boxClass)}));
    LogCapture log;
    auto result = read(archive.build(box));
    ASSERT_TRUE(result) << result.error;
    // Two texts are repaired, yet the read logs the warning only once.
    EXPECT_EQ(log.count("not valid UTF-8"), 1u);
    auto first = result.root.objectAs<SampleTextBox>();
    // The text box must decode with its font object attached.
    ASSERT_TRUE(first && first->font);
    EXPECT_EQ(first->text, "caf\uFFFD");
    EXPECT_EQ(first->font->name, "\uFFFD\uFFFD\uFFFD\uFFFD");

    // The repaired texts are valid UTF-8, so writing and reading them again must leave them
    // unchanged.
    auto written = KeyedArchiver::archivedDataWithRootObject(result.root);
    ASSERT_TRUE(written);
    auto again = read(*written);
    ASSERT_TRUE(again) << again.error;
    auto second = again.root.objectAs<SampleTextBox>();
    ASSERT_TRUE(second && second->font);
    EXPECT_EQ(second->text, first->text);
    EXPECT_EQ(second->font->name, first->font->name);
}
