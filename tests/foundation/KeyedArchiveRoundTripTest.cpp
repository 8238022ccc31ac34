/*
 * Checks that what KeyedArchiver writes reads back through KeyedUnarchiver with values, shared
 * objects and class chains intact, and that its layout matches the platform's keyed archive as
 * libplist parses it. Most tests go through roundTrip on the fixture's registry. Probe lets a test
 * write arbitrary keys through an encode lambda, and registering "Probe" on the registry installs
 * a matching decoder that copies out what it reads. ParsedArchive resolves UIDs against "$objects"
 * so that layout tests can check keys, kinds and references directly. The later tests cover
 * errors: wrong kinds, unknown classes, cycles, and depth limits when writing and when reading.
 */
#include "tests/foundation/KeyedArchiveTestGraph.h"

#include "platform/foundation/PlistHandle.h"
#include "platform/graphics/ColorCoding.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>

using namespace platform;
using namespace archive_test;

namespace {

class KeyedArchiveRoundTrip : public ::testing::Test {
protected:
    KeyedArchiveRoundTrip() { registerSampleClasses(registry_); }

    // A failed write is recorded by EXPECT and then read as empty input, so the test gets a failed
    // result instead of dereferencing an empty optional.
    UnarchiveResult roundTrip(const ArchiveValue& root) {
        auto bytes = KeyedArchiver::archivedDataWithRootObject(root);
        EXPECT_TRUE(bytes.has_value());
        return KeyedUnarchiver::unarchiveObjectWithData(bytes ? *bytes : std::vector<std::uint8_t>{},
                                                        registry_);
    }

    ArchiveClassRegistry registry_;
};

// Archives one object of its own whose encode and decode are the two lambdas.
struct Probe : Archivable {
    // Set by each test before archiving; it receives the archiver that writes this object's keys.
    std::function<void(KeyedArchiver&)> encode;
    std::vector<std::string> archiveClassNames() const override { return {"Probe", "NSObject"}; }
    // Calls the test's lambda, which must be set before the object is archived.
    void encodeWithCoder(KeyedArchiver& coder) const override { encode(coder); }
};

// The root object's dictionary as libplist parses it, for checks of the layout.
struct ParsedArchive {
    PlistHandle root;
    // Borrowed from root's tree, so it is valid only while root lives.
    plist_t objects = nullptr;

    explicit ParsedArchive(const std::vector<std::uint8_t>& bytes) : root(plistFromBinary(bytes)) {
        objects = plist_dict_get_item(root.get(), "$objects");
    }
    // Reads a UID node's value and returns the "$objects" entry at that index; for example UID 0
    // gives the "$null" text.
    plist_t object(plist_t uidNode) const {
        std::uint64_t uid = 0;
        plist_get_uid_val(uidNode, &uid);
        return plist_array_get_item(objects, static_cast<std::uint32_t>(uid));
    }
    // Follows "$top" and then "root" to reach the root object's dictionary.
    plist_t rootObject() const {
        return object(plist_dict_get_item(plist_dict_get_item(root.get(), "$top"), "root"));
    }
    // Keys come back in the dictionary's stored order, which the layout tests compare exactly. The
    // loop ends when the iterator yields a null value. Each key and the iterator are released with
    // free because libplist allocates them.
    std::vector<std::string> keys(plist_t dictionary) const {
        std::vector<std::string> result;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(dictionary, &iterator);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(dictionary, iterator, &key, &value);
            if (!value)
                break;
            result.emplace_back(key);
            free(key);
        }
        free(iterator);
        return result;
    }
};

// Gives empty text when the node yields no string.
std::string stringValue(plist_t node) {
    char* text = nullptr;
    plist_get_string_val(node, &text);
    std::string result = text ? text : "";
    free(text);
    return result;
}

} // namespace

TEST_F(KeyedArchiveRoundTrip, NestedGraphKeepsValuesAndSharedObjects) {
    auto note = makeNotebook(4);
    note->passcode = "salt$digest";
    note->pages[1]->imageFilePath.reset();
    note->pages[1]->fileName.reset();
    // The same text box object on two pages is stored once and read back once.
    note->pages[2]->elements[0]->content = note->pages[0]->elements[0]->content;

    auto result = roundTrip(ArchiveValue(note));
    ASSERT_TRUE(result) << result.error;
    auto read = result.root.objectAs<SampleNote>();
    ASSERT_TRUE(read);

    EXPECT_EQ(read->title, note->title);
    EXPECT_EQ(read->noteID, note->noteID);
    EXPECT_EQ(read->passcode, note->passcode);
    EXPECT_EQ(read->categoryIndex, 2);
    EXPECT_EQ(read->paperIndex, 5);
    EXPECT_EQ(read->backgroundFile, note->backgroundFile);
    EXPECT_EQ(read->dateCreated, note->dateCreated);
    EXPECT_EQ(read->dateModified, note->dateModified);
    ASSERT_EQ(read->pages.size(), 4u);
    EXPECT_EQ(read->currentPage, read->pages[2])
        << "the current page must be the same object as its list entry";
    // Each page's flags, dates, file names and element frames must match the page written.
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& expected = *note->pages[i];
        const auto& actual = *read->pages[i];
        EXPECT_EQ(actual.clearPage, expected.clearPage);
        EXPECT_EQ(actual.createdDate, expected.createdDate);
        EXPECT_EQ(actual.fileName, expected.fileName);
        EXPECT_EQ(actual.imageFilePath, expected.imageFilePath);
        ASSERT_EQ(actual.elements.size(), 3u);
        for (std::size_t e = 0; e < 3; ++e) {
            EXPECT_EQ(actual.elements[e]->type, expected.elements[e]->type);
            EXPECT_EQ(actual.elements[e]->frame, expected.elements[e]->frame);
        }
        // Element 1's content is compared by value. Element 0's content is an object, checked
        // below through its fields and its identity.
        EXPECT_EQ(actual.elements[1]->content, expected.elements[1]->content);
    }
    auto box = read->pages[0]->elements[0]->content.objectAs<SampleTextBox>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, "Page 0 notes");
    EXPECT_EQ(box->font, (FontDescription{"Helvetica-Bold", "Helvetica", 17, false}));
    EXPECT_EQ(box->color, (ArchivedColor{0.2, 0.4, 0.6, 1}));
    // Pointer equality: the shared text box decodes once, and both pages hold that one object.
    EXPECT_EQ(read->pages[2]->elements[0]->content.object(), box);
    // A cleared file name reads back as no value, not as an empty text.
    EXPECT_FALSE(read->pages[1]->fileName.has_value());
}

TEST_F(KeyedArchiveRoundTrip, LayoutIsThePlatformsKeyedArchive) {
    auto note = makeNotebook(3);
    auto bytes = KeyedArchiver::archivedDataWithRootObject(ArchiveValue(note));
    ASSERT_TRUE(bytes);
    ParsedArchive archive(*bytes);
    ASSERT_TRUE(archive.root);

    // The frame carries "$archiver" and "$version", and entry 0 of "$objects" is "$null".
    EXPECT_EQ(stringValue(plist_dict_get_item(archive.root.get(), "$archiver")), "NSKeyedArchiver");
    std::uint64_t version = 0;
    plist_get_uint_val(plist_dict_get_item(archive.root.get(), "$version"), &version);
    EXPECT_EQ(version, 100000u);
    EXPECT_EQ(stringValue(plist_array_get_item(archive.objects, 0)), "$null");

    plist_t root = archive.rootObject();
    // Keys keep the order in which the note's encoder wrote them, with "$class" added last.
    EXPECT_EQ(archive.keys(root),
              (std::vector<std::string>{"Pages", "Title", "ID", "CurrentPage", "Passcode", "CategoryIndex",
                                        "PaperIndex", "BackgroundFile", "BackgroundThumbFile", "DateCreated",
                                        "DateModified", "$class"}));
    // Numbers by key are inline property list kinds; objects are references.
    EXPECT_EQ(plist_get_node_type(plist_dict_get_item(root, "ID")), PLIST_REAL);
    EXPECT_EQ(plist_get_node_type(plist_dict_get_item(root, "CategoryIndex")), PLIST_UINT);
    // Title is a text, stored as an entry and referenced by UID.
    EXPECT_EQ(plist_get_node_type(plist_dict_get_item(root, "Title")), PLIST_UID);
    // Starts at 99, so reading zero proves that the stored UID is 0.
    std::uint64_t passcode = 99;
    plist_get_uid_val(plist_dict_get_item(root, "Passcode"), &passcode);
    EXPECT_EQ(passcode, 0u) << "none is the $null reference";

    // The current page is stored once: its reference equals the list entry's.
    plist_t pages = archive.object(plist_dict_get_item(root, "Pages"));
    std::uint64_t current = 0;
    std::uint64_t listed = 0;
    plist_get_uid_val(plist_dict_get_item(root, "CurrentPage"), &current);
    // Entry 1 of the list's "NS.objects" holds the same UID, so the page was written once and
    // referenced twice.
    plist_get_uid_val(plist_array_get_item(plist_dict_get_item(pages, "NS.objects"), 1), &listed);
    EXPECT_EQ(current, listed);

    // Each class is described once, with its chain.
    std::map<std::string, int> classCount;
    // Counts class dictionaries by "$classname". The map must hold exactly these, so texts and
    // numbers get no class entries, and each class is written once however many pages or elements
    // use it.
    const std::uint32_t count = plist_array_get_size(archive.objects);
    for (std::uint32_t i = 0; i < count; ++i) {
        plist_t item = plist_array_get_item(archive.objects, i);
        if (plist_t name = plist_dict_get_item(item, "$classname"))
            ++classCount[stringValue(name)];
    }
    EXPECT_EQ(classCount, (std::map<std::string, int>{{"NSDate", 1},
                                                      {"NSMutableArray", 1},
                                                      {"Note", 1},
                                                      {"Page", 1},
                                                      {"StoreElement", 1},
                                                      {"TextBoxConfiguration", 1},
                                                      {"UIColor", 1},
                                                      {"UIFont", 1}}));
    // The page list's class chain runs from the concrete class down to "NSObject".
    plist_t pagesClass = archive.object(plist_dict_get_item(pages, "$class"));
    plist_t chain = plist_dict_get_item(pagesClass, "$classes");
    ASSERT_EQ(plist_array_get_size(chain), 3u);
    EXPECT_EQ(stringValue(plist_array_get_item(chain, 0)), "NSMutableArray");
    EXPECT_EQ(stringValue(plist_array_get_item(chain, 1)), "NSArray");
    EXPECT_EQ(stringValue(plist_array_get_item(chain, 2)), "NSObject");
}

TEST_F(KeyedArchiveRoundTrip, PlatformFormsOfFontColourAndDate) {
    auto probe = std::make_shared<Probe>();
    probe->encode = [](KeyedArchiver& coder) {
        coder.encodeFont({"Noteworthy-Light", "Noteworthy", 24.5, true}, "Font");
        coder.encodeColor({1, 0.5, 0.125, 0.75}, "Color");
        // A time of 978307200 + 86400.5 seconds since 1970 must be stored as 86400.5, so the
        // writer subtracts 978307200 from the 1970-based value.
        coder.encodeDate(ArchiveDate::fromTimeIntervalSince1970(978307200 + 86400.5), "Date");
    };
    auto bytes = KeyedArchiver::archivedDataWithRootObject(ArchiveValue(probe));
    ASSERT_TRUE(bytes);
    ParsedArchive archive(*bytes);
    plist_t root = archive.rootObject();

    plist_t font = archive.object(plist_dict_get_item(root, "Font"));
    // Font names are references to text entries, while the point size is an inline real and
    // UISystemFont an inline boolean.
    EXPECT_EQ(stringValue(archive.object(plist_dict_get_item(font, "UIFontName"))), "Noteworthy-Light");
    EXPECT_EQ(stringValue(archive.object(plist_dict_get_item(font, "UIFontFamilyName"))), "Noteworthy");
    double size = 0;
    plist_get_real_val(plist_dict_get_item(font, "UIFontPointSize"), &size);
    // 24.5 is exact in binary, so exact comparison is valid.
    EXPECT_EQ(size, 24.5);
    EXPECT_EQ(plist_get_node_type(plist_dict_get_item(font, "UISystemFont")), PLIST_BOOLEAN);

    plist_t color = archive.object(plist_dict_get_item(root, "Color"));
    // Colour keys appear in exactly this order, holding both the UI components and the NS form.
    EXPECT_EQ(archive.keys(color),
              (std::vector<std::string>{"UIColorComponentCount", "UIRed", "UIGreen", "UIBlue", "UIAlpha",
                                        "NSRGB", "NSColorSpace", "$class"}));
    std::uint64_t components = 0;
    std::uint64_t space = 0;
    plist_get_uint_val(plist_dict_get_item(color, "UIColorComponentCount"), &components);
    plist_get_uint_val(plist_dict_get_item(color, "NSColorSpace"), &space);
    EXPECT_EQ(components, 4u);
    EXPECT_EQ(space, 2u);
    double green = 0;
    plist_get_real_val(plist_dict_get_item(color, "UIGreen"), &green);
    EXPECT_EQ(green, 0.5);
    plist_t rgb = archive.object(plist_dict_get_item(color, "NSRGB"));
    std::uint64_t length = 0;
    const char* text = plist_get_data_ptr(rgb, &length);
    // NSRGB holds the red, green and blue values as text, without alpha, ending in one NUL byte:
    // 12 bytes in all.
    EXPECT_EQ(std::string(text, length), std::string("1 0.5 0.125\0", 12));

    plist_t date = archive.object(plist_dict_get_item(root, "Date"));
    double time = 0;
    plist_get_real_val(plist_dict_get_item(date, "NS.time"), &time);
    EXPECT_EQ(time, 86400.5) << "dates count from 1 January 2001";
}

TEST_F(KeyedArchiveRoundTrip, EveryKindReadsBackByKey) {
    auto probe = std::make_shared<Probe>();
    const std::vector<std::uint8_t> blob{0, 1, 2, 0xff, 0x80};
    // Covers limits such as the smallest 32-bit and largest 64-bit integers, an empty text, a
    // negative date, bytes 0x80 and 0xff in data, a none item in a list and a number used as a
    // dictionary key.
    probe->encode = [&](KeyedArchiver& coder) {
        coder.encodeString("Grüße, ✎ 日本", "Text");
        coder.encodeString("", "Empty");
        coder.encodeInt32(std::numeric_limits<std::int32_t>::min(), "Int32");
        coder.encodeInt64(std::numeric_limits<std::int64_t>::max(), "Int64");
        coder.encodeInt64(-5000000000, "Negative64");
        coder.encodeDouble(-1.0 / 3.0, "Double");
        coder.encodeFloat(0.1f, "Float");
        coder.encodeBool(true, "Yes");
        coder.encodeBool(false, "No");
        coder.encodeData(blob, "Data");
        coder.encodeDate(ArchiveDate{-12345.678}, "Date");
        coder.encodeFont({"Courier", "Courier", 9, false}, "Font");
        // The colour goes through the free encodeColor and decodeColor helpers of ColorCoding.h,
        // not through the coder's own encodeColor.
        encodeColor(coder, Color::fromRGBA(0, 1, 0.3, 0.5), "Color");
        coder.encodeObject(ArchiveValue::numberWithInteger(42), "NumberObject");
        coder.encodeObject(ArchiveValue::numberWithBool(true), "BoolObject");
        coder.encodeObject(
            ArchiveValue::arrayWithItems({"a", ArchiveValue::numberWithDouble(2.5), ArchiveValue()},
                                         ArchiveMutability::Immutable),
            "Array");
        coder.encodeObject(
            ArchiveValue::dictionaryWithEntries({{"7", ArchiveValue::numberWithBool(true)},
                                                 {"name", "value"},
                                                 {ArchiveValue::numberWithInteger(3), "number key"}}),
            "Dictionary");
    };
    ArchiveValue text, empty, numberObject, boolObject, array, dictionary;
    std::int32_t int32 = 0;
    std::int64_t int64 = 0, negative = 0;
    double real = 0;
    float single = 0;
    // The flags start opposite to the expected results, so a decoder that never sets them fails
    // the checks.
    bool yes = false, no = true;
    std::optional<std::vector<std::uint8_t>> data;
    std::optional<ArchiveDate> date;
    std::optional<FontDescription> font;
    std::optional<Color> color;
    // The decoder copies each value into the locals above, so the checks run after the read
    // finishes.
    registry_.registerClass("Probe", [&](KeyedUnarchiver& coder) {
        text = coder.decodeObject("Text");
        empty = coder.decodeObject("Empty");
        int32 = coder.decodeInt32("Int32");
        int64 = coder.decodeInt64("Int64");
        negative = coder.decodeInt64("Negative64");
        real = coder.decodeDouble("Double");
        single = coder.decodeFloat("Float");
        yes = coder.decodeBool("Yes");
        no = coder.decodeBool("No");
        data = coder.decodeData("Data");
        date = coder.decodeDate("Date");
        font = coder.decodeFont("Font");
        color = decodeColor(coder, "Color");
        numberObject = coder.decodeObject("NumberObject");
        boolObject = coder.decodeObject("BoolObject");
        array = coder.decodeObject("Array");
        dictionary = coder.decodeObject("Dictionary");
        return std::make_shared<Probe>();
    });

    auto result = roundTrip(ArchiveValue(probe));
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(text, ArchiveValue("Grüße, ✎ 日本"));
    EXPECT_EQ(empty, ArchiveValue(""));
    EXPECT_EQ(int32, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(int64, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(negative, -5000000000);
    EXPECT_EQ(real, -1.0 / 3.0);
    // A float widened to double and narrowed again is unchanged, so exact comparison is valid.
    EXPECT_EQ(single, 0.1f);
    EXPECT_TRUE(yes);
    EXPECT_FALSE(no);
    EXPECT_EQ(data, blob);
    EXPECT_EQ(date, ArchiveDate{-12345.678});
    EXPECT_EQ(font, (FontDescription{"Courier", "Courier", 9, false}));
    EXPECT_EQ(color, Color::fromRGBA(0, 1, 0.3, 0.5));
    EXPECT_EQ(numberObject, ArchiveValue::numberWithInteger(42));
    EXPECT_EQ(boolObject, ArchiveValue::numberWithBool(true));
    EXPECT_EQ(array, ArchiveValue::arrayWithItems({"a", ArchiveValue::numberWithDouble(2.5), ArchiveValue()},
                                                  ArchiveMutability::Immutable));
    ASSERT_TRUE(dictionary.dictionary());
    // The dictionary was made without a mutability and reads back as mutable, with entries in
    // insertion order, which puts the number key third.
    EXPECT_EQ(dictionary.dictionary()->mutability, ArchiveMutability::Mutable);
    EXPECT_EQ(*dictionary.dictionary()->find("7"), ArchiveValue::numberWithBool(true));
    EXPECT_EQ(*dictionary.dictionary()->find("name"), ArchiveValue("value"));
    EXPECT_EQ(dictionary.dictionary()->entries[2].first, ArchiveValue::numberWithInteger(3));
}

TEST_F(KeyedArchiveRoundTrip, RootsOfThePlainKinds) {
    // A number or a dictionary as the root, as user defaults store them.
    const std::vector<ArchiveValue> roots{
        ArchiveValue::numberWithInteger(-1),
        ArchiveValue::numberWithDouble(3.75),
        ArchiveValue("text"),
        ArchiveValue(),
        ArchiveValue(static_cast<const char*>(nullptr)),
        ArchiveValue::dictionaryWithEntries({{"12", ArchiveValue::numberWithBool(true)}}),
        ArchiveValue::dataWithBytes({}),
        ArchiveValue(ArchivedColor{0, 0, 0, 0}),
    };
    for (const auto& root : roots) {
        // Each kind must come back equal to itself as the whole archive, not only when it sits
        // inside an object.
        auto result = roundTrip(root);
        ASSERT_TRUE(result) << result.error;
        EXPECT_EQ(result.root, root);
    }
}

TEST_F(KeyedArchiveRoundTrip, MissingKeysReadAsNoneZeroOrNo) {
    auto probe = std::make_shared<Probe>();
    // Only "Null" is written, as a none object; "Missing" is never written.
    probe->encode = [](KeyedArchiver& coder) { coder.encodeObject(ArchiveValue(), "Null"); };
    bool checked = false;
    registry_.registerClass("Probe", [&](KeyedUnarchiver& coder) {
        for (const char* key : {"Missing", "Null"}) {
            SCOPED_TRACE(key);
            EXPECT_TRUE(coder.decodeObject(key).isNone());
            EXPECT_FALSE(coder.decodeString(key));
            EXPECT_EQ(coder.decodeInt32(key), 0);
            EXPECT_EQ(coder.decodeInt64(key), 0);
            EXPECT_EQ(coder.decodeDouble(key), 0.0);
            EXPECT_EQ(coder.decodeFloat(key), 0.0f);
            EXPECT_FALSE(coder.decodeBool(key));
            EXPECT_FALSE(coder.decodeData(key));
            EXPECT_FALSE(coder.decodeDate(key));
            EXPECT_FALSE(coder.decodeFont(key));
            EXPECT_FALSE(coder.decodeColor(key));
            EXPECT_FALSE(coder.decodeArray(key));
            EXPECT_FALSE(coder.decodeDictionary(key));
            // decodeArrayOf gives an empty vector for both keys instead of failing.
            EXPECT_TRUE(coder.decodeArrayOf<SamplePage>(key).empty());
        }
        // containsValue tells the two apart: a none value is present, and a key that was never
        // written is not.
        EXPECT_FALSE(coder.containsValue("Missing"));
        EXPECT_TRUE(coder.containsValue("Null"));
        // Absent or none keys give defaults and never put the coder into the failed state.
        EXPECT_FALSE(coder.failed());
        checked = true;
        return std::make_shared<Probe>();
    });
    auto result = roundTrip(ArchiveValue(probe));
    EXPECT_TRUE(result) << result.error;
    // Proves that the decoder ran, since its EXPECTs would otherwise pass without being checked.
    EXPECT_TRUE(checked);
}

TEST_F(KeyedArchiveRoundTrip, ValuesOfTheWrongKindMakeTheArchiveUnreadable) {
    struct Case {
        const char* name;
        std::function<void(KeyedArchiver&)> encode;
        std::function<void(KeyedUnarchiver&)> decode;
    };
    // Each case writes one key "K" as one kind and reads it as another. The read must fail, and
    // the error must name the key.
    const std::vector<Case> cases{
        {"text read as a number", [](KeyedArchiver& c) { c.encodeString("12", "K"); },
         [](KeyedUnarchiver& c) { c.decodeInt32("K"); }},
        {"number read as text", [](KeyedArchiver& c) { c.encodeInt32(12, "K"); },
         [](KeyedUnarchiver& c) { c.decodeString("K"); }},
        {"64-bit value read as 32 bits", [](KeyedArchiver& c) { c.encodeInt64(1ll << 40, "K"); },
         [](KeyedUnarchiver& c) { c.decodeInt32("K"); }},
        {"date read as a font", [](KeyedArchiver& c) { c.encodeDate({}, "K"); },
         [](KeyedUnarchiver& c) { c.decodeFont("K"); }},
        {"list of texts read as pages",
         [](KeyedArchiver& c) { c.encodeObject(ArchiveValue::arrayWithItems({"x"}), "K"); },
         [](KeyedUnarchiver& c) { c.decodeArrayOf<SamplePage>("K"); }},
        {"text read as a list", [](KeyedArchiver& c) { c.encodeString("x", "K"); },
         [](KeyedUnarchiver& c) { c.decodeArray("K"); }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto probe = std::make_shared<Probe>();
        probe->encode = testCase.encode;
        // Registering "Probe" again each round replaces the previous decoder, so the lambda's
        // reference to testCase is used only during its own round.
        registry_.registerClass("Probe", [&](KeyedUnarchiver& coder) {
            testCase.decode(coder);
            return std::make_shared<Probe>();
        });
        auto result = roundTrip(ArchiveValue(probe));
        EXPECT_FALSE(result);
        // A failed read leaves no root.
        EXPECT_TRUE(result.root.isNone());
        EXPECT_NE(result.error.find("K"), std::string::npos) << result.error;
    }
}

TEST_F(KeyedArchiveRoundTrip, UnknownClassesAndFailedDecodersAreErrors) {
    ArchiveClassRegistry empty;
    auto bytes = KeyedArchiver::archivedDataWithRootObject(ArchiveValue(makeNotebook(1)));
    ASSERT_TRUE(bytes);
    // An empty registry knows no class, and the error names the root's class "Note".
    auto unknown = KeyedUnarchiver::unarchiveObjectWithData(*bytes, empty);
    EXPECT_FALSE(unknown);
    EXPECT_NE(unknown.error.find("Note"), std::string::npos) << unknown.error;

    // A decoder that returns no object fails the whole read.
    registry_.registerClass("StoreElement", [](KeyedUnarchiver&) { return std::shared_ptr<Archivable>(); });
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithData(*bytes, registry_));

    registry_.registerClass("StoreElement", [](KeyedUnarchiver& coder) {
        // An error raised inside a decoder becomes the read's error text exactly, even though the
        // decoder still returns an object.
        coder.failWithError("element refused");
        return std::make_shared<SampleElement>();
    });
    EXPECT_EQ(KeyedUnarchiver::unarchiveObjectWithData(*bytes, registry_).error, "element refused");
}

TEST_F(KeyedArchiveRoundTrip, ClassChainFallsBackToAKnownSuperclass) {
    // SpecialPage has no decoder, so the reader walks its "$classes" chain and decodes it with the
    // "Page" decoder, which yields a SamplePage.
    struct SpecialPage : SamplePage {
        std::vector<std::string> archiveClassNames() const override {
            return {"SpecialPage", "Page", "NSObject"};
        }
    };
    auto page = std::make_shared<SpecialPage>();
    // noteID is set so that the check below proves the fields were decoded through the "Page"
    // decoder.
    page->noteID = 7;
    auto result = roundTrip(ArchiveValue(page));
    ASSERT_TRUE(result) << result.error;
    auto read = result.root.objectAs<SamplePage>();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->noteID, 7);
}

TEST_F(KeyedArchiveRoundTrip, SharedRegistryAndFilesWrittenAtomically) {
    // The read below passes no registry, so the sample classes are registered into the shared
    // registry it uses.
    registerSampleClasses(ArchiveClassRegistry::shared());
    testing_support::TemporaryFolder folder;
    const std::string path = folder.path() + "/1700000000.250000";
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(ArchiveValue(makeNotebook(2)), path));
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(ArchiveValue(makeNotebook(3)), path))
        << "replaces the former file";
    auto result = KeyedUnarchiver::unarchiveObjectWithFile(path);
    ASSERT_TRUE(result) << result.error;
    // The second, three-page notebook is what reads back, so the replacement took effect.
    EXPECT_EQ(result.root.objectAs<SampleNote>()->pages.size(), 3u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1)
        << "no temporary left";

    // Writing into a folder that does not exist fails, and reading that path fails too.
    EXPECT_FALSE(
        KeyedArchiver::archiveRootObject(ArchiveValue(makeNotebook(1)), folder.path() + "/missing/x"));
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithFile(folder.path() + "/missing/x"));
}

TEST_F(KeyedArchiveRoundTrip, DecoderMayReadAnotherArchiveWhileReading) {
    // As a settings object holding an archived dictionary as data would.
    auto inner = KeyedArchiver::archivedDataWithRootObject(ArchiveValue(makeNotebook(2)));
    ASSERT_TRUE(inner);
    auto probe = std::make_shared<Probe>();
    probe->encode = [&](KeyedArchiver& coder) {
        coder.encodeData(*inner, "Inner");
        coder.encodeString("after", "After");
    };
    std::shared_ptr<SampleNote> innerNote;
    std::optional<std::string> after;
    registry_.registerClass("Probe", [&](KeyedUnarchiver& coder) {
        // A second unarchive runs inside this decoder; once it returns, the outer coder must still
        // read "After" correctly.
        auto result = KeyedUnarchiver::unarchiveObjectWithData(*coder.decodeData("Inner"), registry_);
        innerNote = result.root.objectAs<SampleNote>();
        after = coder.decodeString("After");
        return std::make_shared<Probe>();
    });
    auto result = roundTrip(ArchiveValue(probe));
    ASSERT_TRUE(result) << result.error;
    ASSERT_TRUE(innerNote);
    EXPECT_EQ(innerNote->pages.size(), 2u);
    // Shared-object identity holds inside the inner archive as well.
    EXPECT_EQ(innerNote->currentPage, innerNote->pages[1]);
    EXPECT_EQ(after, "after");
}

TEST_F(KeyedArchiveRoundTrip, CyclesAreWrittenOnceAndRefusedOnReading) {
    // Objects that refer to each other are stored once each; reading them
    // back would need an object before it exists, so it is an error.
    auto first = std::make_shared<Probe>();
    auto second = std::make_shared<Probe>();
    // The two objects encode each other, yet the writer must still finish, storing each one once.
    first->encode = [&](KeyedArchiver& coder) { coder.encodeObject(ArchiveValue(second), "Next"); };
    second->encode = [&](KeyedArchiver& coder) { coder.encodeObject(ArchiveValue(first), "Next"); };
    registry_.registerClass("Probe", [](KeyedUnarchiver& coder) {
        coder.decodeObject("Next");
        return std::make_shared<Probe>();
    });
    auto bytes = KeyedArchiver::archivedDataWithRootObject(ArchiveValue(first));
    ASSERT_TRUE(bytes);
    auto result = KeyedUnarchiver::unarchiveObjectWithData(*bytes, registry_);
    // Decoding first needs second, which in turn needs first before it exists.
    EXPECT_EQ(result.error, "reference cycle between objects");
    first->encode = nullptr; // break the reference cycle of the test itself
    second->encode = nullptr;
}

TEST_F(KeyedArchiveRoundTrip, WritingAGraphTooDeepFails) {
    ArchiveValue nested = ArchiveValue::arrayWithItems({});
    // At depth 200 the value holds 201 lists and must be written; the final value of 600 lists
    // must be refused.
    for (int depth = 1; depth < 600; ++depth) {
        nested = ArchiveValue::arrayWithItems({nested});
        if (depth == 200) {
            EXPECT_TRUE(KeyedArchiver::archivedDataWithRootObject(nested));
        }
    }
    EXPECT_FALSE(KeyedArchiver::archivedDataWithRootObject(nested));
}

// An archive the writer accepts must read back: a graph as deep as the
// reader's limit is refused when written, not only when read again.
TEST_F(KeyedArchiveRoundTrip, WhatIsWrittenIsNeverTooDeepToRead) {
    // Tries both an empty list and a date at the bottom, over depths 250 to 299 only, so this
    // window must contain the writer's limit.
    for (const bool dateAtTheBottom : {false, true}) {
        int written = 0, refused = 0;
        // At depth d the value has d lists wrapped around the bottom value.
        ArchiveValue nested =
            dateAtTheBottom ? ArchiveValue(ArchiveDate{1.5}) : ArchiveValue::arrayWithItems({});
        for (int depth = 1; depth < 300; ++depth) {
            nested = ArchiveValue::arrayWithItems({nested});
            if (depth < 250)
                continue;
            SCOPED_TRACE(testing::Message() << "depth " << depth << (dateAtTheBottom ? " with a date" : ""));
            auto bytes = KeyedArchiver::archivedDataWithRootObject(nested);
            if (!bytes) {
                ++refused;
                continue;
            }
            ++written;
            auto result = KeyedUnarchiver::unarchiveObjectWithData(*bytes, registry_);
            // Anything the writer accepts must read back, so the writer's limit must not exceed
            // the reader's.
            EXPECT_TRUE(result.ok()) << result.error;
        }
        // The range holds the limit: some depths are written, the deepest refused.
        EXPECT_GT(written, 0);
        EXPECT_GT(refused, 0);
    }
}
