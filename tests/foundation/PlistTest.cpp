/*
 * Tests for the property list reader and writer, covering the XML and binary forms, parsing of
 * either form from the same entry point, file writes and reads, and damaged input, bad UTF-8, deep
 * nesting and far dates. everyKind builds a dictionary holding one value of each kind and serves
 * as the sample for several tests. A parse result converts to true on success and carries either a
 * value or an error text. wholeSeconds, from the test support, is applied where the XML form drops
 * fractions of a second.
 */
#include "platform/foundation/Plist.h"
#include "platform/foundation/Log.h"
#include "tests/support/PlistComparison.h"
#include "tests/support/TestEnvironment.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>

using platform::Date;
using platform::Plist;
using platform::PlistFormat;
using platform::PlistValue;
using testing_support::TemporaryFolder;
using testing_support::wholeSeconds;

namespace {

// Each pair of hex digits becomes one byte, so "0aff" gives {10, 255}; a lone trailing digit is
// ignored because the loop needs i + 1 < size.
std::vector<std::uint8_t> fromHex(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// The bytes of the text, without a terminator.
std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

PlistValue everyKind() {
    PlistValue root = PlistValue::dictionary();
    // Non-ASCII letters together with &, < and > exercise escaping and encoding in the XML form.
    root.set("Text", "Grüße & <tags>");
    root.set("Empty", "");
    root.set("Integer", 42);
    root.set("Negative", -7LL);
    // An integer wider than 32 bits.
    root.set("Large", 1LL << 53);
    // 0.1 has no exact binary value, so a round trip must keep every digit to compare equal.
    root.set("Real", 0.1);
    root.set("Yes", true);
    root.set("No", false);
    // Whole seconds: the XML form has no finer dates.
    root.set("Date", Date::dateWithTimeIntervalSinceReferenceDate(376995900));
    root.set("Data", PlistValue::Data{0, 1, 2, 255});
    PlistValue list = PlistValue::array();
    list.append("first");
    PlistValue inner = PlistValue::dictionary();
    // Nesting of an array in a dictionary in an array in the root.
    inner.set("Deep", PlistValue::Array{1, 2, 3});
    list.append(inner);
    root.set("List", list);
    return root;
}

} // namespace

TEST(PlistTest, EveryKindRoundTripsThroughBothFormsKeepingKeyOrder) {
    const PlistValue original = everyKind();
    for (auto format : {PlistFormat::Xml, PlistFormat::Binary}) {
        const auto bytes = Plist::serialize(original, format);
        ASSERT_FALSE(bytes.empty());
        // Only the binary form starts with the 8 bytes "bplist00".
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8) == "bplist00", format == PlistFormat::Binary);
        auto result = Plist::parse(bytes);
        ASSERT_TRUE(result) << result.error;
        EXPECT_EQ(*result.value, original);
        std::vector<std::string> keys;
        // Iterating a dictionary yields entries in insertion order, so the first and last keys
        // match the first and last set calls in everyKind.
        for (const auto& entry : result.value->asDictionary()) {
            keys.push_back(entry.key);
        }
        EXPECT_EQ(keys.front(), "Text");
        EXPECT_EQ(keys.back(), "List");
    }
}

TEST(PlistTest, BinaryDatesKeepFractionsOfASecond) {
    PlistValue root = PlistValue::dictionary();
    root.set("Date", Date::dateWithTimeIntervalSinceReferenceDate(376995900.25));
    // The second date is built and read back through the 1970-based interval, checking that
    // conversion keeps the half second as well.
    root.set("Before2001", Date::dateWithTimeIntervalSince1970(946684799.5));
    auto result = Plist::parse(Plist::serialize(root, PlistFormat::Binary));
    ASSERT_TRUE(result) << result.error;
    EXPECT_DOUBLE_EQ(result.value->find("Date")->asDate().timeIntervalSinceReferenceDate(), 376995900.25);
    EXPECT_DOUBLE_EQ(result.value->find("Before2001")->asDate().timeIntervalSince1970(), 946684799.5);
}

TEST(PlistTest, ReadsABinaryListWrittenByAnotherImplementation) {
    // Python's plistlib wrote these bytes (binary form, keys in this order).
    const auto bytes = fromHex(
        "62706c6973743030d80102030405060708090a0b0c0d0e0f105b43617465676f727920494455436f756e74584e6567617469"
        "766555526174696f59496e7374616c6c6564545768656e554279746573554974656d73523031100313ffffffffffffffd623"
        "3fe0000000000000093341b679d1bc000000430001ffa211125161d113145162080819252b343a44494f55585a636c6d767a"
        "7d7f82840000000000000101000000000000001500000000000000000000000000000085");
    // Reads a fixed byte sequence from another writer and checks one value of each kind.
    auto result = Plist::parse(bytes);
    ASSERT_TRUE(result) << result.error;
    const PlistValue& root = *result.value;
    EXPECT_EQ(root.find("Category ID")->asString(), "01");
    EXPECT_EQ(root.find("Count")->asInteger(), 3);
    EXPECT_EQ(root.find("Negative")->asInteger(), -42);
    EXPECT_DOUBLE_EQ(root.find("Ratio")->asReal(), 0.5);
    EXPECT_TRUE(root.find("Installed")->asBool());
    // 2012-12-13 09:05:00 UTC
    EXPECT_DOUBLE_EQ(root.find("When")->asDate().timeIntervalSince1970(), 1355389500.0);
    EXPECT_EQ(root.find("Bytes")->asData(), (PlistValue::Data{0, 1, 255}));
    const auto& items = root.find("Items")->asArray();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].asString(), "a");
    ASSERT_NE(items[1].find("b"), nullptr);
    EXPECT_FALSE(items[1].find("b")->asBool());
    // find returns null for a missing key.
    EXPECT_EQ(root.find("Missing"), nullptr);
}

TEST(PlistTest, ReadsAnXmlCatalogueAndGivesEmptyValuesForOtherKinds) {
    const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<array>
  <dict>
    <key>Category ID</key><string>08</string>
    <key>Product Title</key><string>Ruled Paper</string>
    <key>Price</key><real>1.5</real>
  </dict>
</array>
</plist>)";
    auto result = Plist::parse(bytesOf(xml));
    ASSERT_TRUE(result) << result.error;
    ASSERT_EQ(result.value->asArray().size(), 1u);
    const PlistValue& item = result.value->asArray()[0];
    EXPECT_EQ(item.find("Product Title")->asString(), "Ruled Paper");
    // A real 1.5 read as an integer gives 1 and read as a string gives an empty text; a string
    // read as an array and the root array read as a dictionary are both empty.
    EXPECT_EQ(item.find("Price")->asInteger(), 1);
    EXPECT_EQ(item.find("Price")->asString(), "");
    EXPECT_TRUE(item.find("Category ID")->asArray().empty());
    EXPECT_TRUE(result.value->asDictionary().empty());
}

TEST(PlistTest, DamagedAndForeignInputGivesAnErrorNotACrash) {
    const auto good = Plist::serialize(everyKind(), PlistFormat::Binary);
    const auto goodXml = Plist::serialize(everyKind(), PlistFormat::Xml);
    // Every one of these inputs must fail with a non-empty error text.
    std::vector<std::vector<std::uint8_t>> inputs = {
        {},
        bytesOf("bplist00"),
        bytesOf("hello, world"),
        bytesOf("<plist><dict><key>a</key></plist>"),
        bytesOf("<plist><integer>12</integer"),
        // Texts and keys with a NUL character would abort the parser.
        bytesOf("<plist><string>a&#0;b</string></plist>"),
        bytesOf("<plist><dict><key>a&#x00;</key><true/></dict></plist>"),
        {'<', 'p', 'l', 'i', 's', 't', '>', '<', 's', 't', 'r', 'i', 'n', 'g', '>', 'a', 0,  'b',
         '<', '/', 's', 't', 'r', 'i', 'n', 'g', '>', '<', '/', 'p', 'l', 'i', 's', 't', '>'},
    };
    PlistValue keyed = PlistValue::dictionary();
    keyed.set("Key with a NUL", "Value with a NUL");
    for (const std::string text : {"Key with a NUL", "Value with a NUL"}) {
        auto binary = Plist::serialize(keyed, PlistFormat::Binary);
        auto at = std::search(binary.begin(), binary.end(), text.begin(), text.end());
        ASSERT_NE(at, binary.end());
        // Index 3 lies inside the matched text, so the binary list then holds a key, or a string,
        // containing a NUL.
        at[3] = 0;
        inputs.push_back(binary);
    }
    // Truncated copies of the binary form: half, all but the last byte, and the first 20 bytes.
    for (std::size_t cut : {good.size() / 2, good.size() - 1, std::size_t(20)}) {
        inputs.emplace_back(good.begin(), good.begin() + cut);
    }
    inputs.emplace_back(goodXml.begin(), goodXml.begin() + goodXml.size() / 2);
    for (const auto& input : inputs) {
        auto result = Plist::parse(input);
        EXPECT_FALSE(result) << std::string(input.begin(), input.end());
        EXPECT_FALSE(result.error.empty());
    }
    // Random bytes and random damage to a good list: any result but a crash.
    std::mt19937 random(20261214);
    // Each of the 300 rounds changes 4 random bytes of a good list and also builds up to 199
    // random bytes; on even rounds, noise of at least 8 bytes gets the binary header so that the
    // binary parser sees it. Results are discarded, and only the absence of a crash counts. The
    // fixed seed makes runs repeatable.
    for (int round = 0; round < 300; ++round) {
        std::vector<std::uint8_t> damaged = good;
        for (int flips = 0; flips < 4; ++flips) {
            damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
        }
        (void)Plist::parse(damaged);
        std::vector<std::uint8_t> noise(random() % 200);
        for (auto& byte : noise) {
            byte = static_cast<std::uint8_t>(random());
        }
        if (noise.size() >= 8 && round % 2 == 0) {
            std::copy_n("bplist00", 8, noise.begin());
        }
        (void)Plist::parse(noise);
    }
}

// 5000 nested arrays must give a failed result.
TEST(PlistTest, DeepNestingIsRefusedNotOverflowingTheStack) {
    std::string xml = "<plist>";
    for (int i = 0; i < 5000; ++i) {
        xml += "<array>";
    }
    for (int i = 0; i < 5000; ++i) {
        xml += "</array>";
    }
    xml += "</plist>";
    auto result = Plist::parse(bytesOf(xml));
    EXPECT_FALSE(result);
}

// An existing file is placed first so writeFile must replace it; a folder count of 1 afterwards
// shows no temporary file is left beside it.
TEST(PlistTest, FilesAreWrittenAtomicallyAndReadBack) {
    TemporaryFolder folder;
    const std::string path = folder.path() + "/InAppsList.plist";
    { std::ofstream(path) << "old"; }
    ASSERT_TRUE(Plist::writeFile(everyKind(), path, PlistFormat::Xml));
    auto result = Plist::readFile(path);
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(*result.value, everyKind());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1);
    // Reading a missing file and writing into a missing folder both report failure.
    EXPECT_FALSE(Plist::readFile(folder.path() + "/missing.plist"));
    EXPECT_FALSE(
        Plist::writeFile(everyKind(), folder.path() + "/no/such/folder/x.plist", PlistFormat::Binary));
}

// Each invalid byte, in texts and keys alike, becomes U+FFFD, while valid UTF-8 is kept. A single
// log line covers the whole parse even though three texts are bad, and the repaired values then
// round-trip through both forms.
TEST(PlistTest, TextsThatAreNotUtf8ReadRepairedAndWriteBackReadably) {
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                            "<key>Font</key><string>\xAC\x9A\x87\x8B</string>"
                            "<key>K\xFF</key><string>a\xFF"
                            "b</string>"
                            "<key>Fine</key><string>Gr\xC3\xBC\xC3\x9F</string>"
                            "</dict></plist>";
    platform::LogCapture log;
    auto result = Plist::parse(bytesOf(xml));
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(log.count("not valid UTF-8"), 1u);
    const PlistValue& value = *result.value;
    EXPECT_EQ(value.find("Font")->asString(), "\uFFFD\uFFFD\uFFFD\uFFFD");
    ASSERT_NE(value.find("K\uFFFD"), nullptr);
    EXPECT_EQ(value.find("K\uFFFD")->asString(), "a\uFFFD"
                                                 "b");
    EXPECT_EQ(value.find("Fine")->asString(), "Gr\u00FC\u00DF");
    for (auto format : {PlistFormat::Binary, PlistFormat::Xml}) {
        auto again = Plist::parse(Plist::serialize(value, format));
        ASSERT_TRUE(again) << again.error;
        EXPECT_EQ(*again.value, value);
    }
}

TEST(PlistTest, DatesFarFromTheReferenceDateKeepTheirValue) {
    // 1601, 1900, 1933's edge, 2069's edge, 2200, the years 1 and 9999.
    const double seconds[] = {-12622780800.0, -3187296000.0,  -2147483649.0, 2147483648.0,
                              6311433600.5,   -63113904000.0, 252423993599.0};
    // Binary keeps each value exactly; XML truncates toward zero, so 6311433600.5 reads back as
    // 6311433600.
    for (double value : seconds) {
        PlistValue root = PlistValue::dictionary();
        root.set("When", Date::dateWithTimeIntervalSinceReferenceDate(value));
        for (auto format : {PlistFormat::Binary, PlistFormat::Xml}) {
            auto result = Plist::parse(Plist::serialize(root, format));
            ASSERT_TRUE(result) << result.error;
            // The XML form keeps whole seconds only.
            const double expected = format == PlistFormat::Xml ? std::trunc(value) : value;
            EXPECT_EQ(result.value->find("When")->asDate().timeIntervalSinceReferenceDate(), expected)
                << std::fixed << value;
        }
    }
    // Beyond the years 1 to 9999 a date is held at the nearer end, the same on reading and on writing.
    PlistValue far = PlistValue::dictionary();
    // 1e15 lies far beyond the range and reads back as 252423993599, the upper end used in the
    // list above.
    far.set("When", Date::dateWithTimeIntervalSinceReferenceDate(1e15));
    auto result = Plist::parse(Plist::serialize(far, PlistFormat::Binary));
    ASSERT_TRUE(result);
    EXPECT_EQ(result.value->find("When")->asDate().timeIntervalSinceReferenceDate(), 252423993599.0);
}

TEST(PlistTest, WhateverIsReadWritesBackAndReadsTheSame) {
    // Damaged copies of a list of every kind: each one that reads must write
    // in both forms and read back as the same values.
    PlistValue sample = everyKind();
    // Adds a date well before the reference date and a character outside the Basic Multilingual
    // Plane to the sample.
    sample.set("Old", Date::dateWithTimeIntervalSinceReferenceDate(-3187296000.0));
    sample.set("Latin", "caf\u00E9 \U0001F600");
    std::mt19937 random(20261215);
    int readable = 0;
    for (auto source : {PlistFormat::Binary, PlistFormat::Xml}) {
        const auto valid = Plist::serialize(sample, source);
        // Each round flips 1 to 4 random bits. Only copies that still parse are checked: the
        // binary rewrite must read back equal, and the XML rewrite must equal the value with dates
        // cut to whole seconds.
        for (int round = 0; round < 1500; ++round) {
            auto bytes = valid;
            const int flips = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < flips; ++i) {
                bytes[random() % bytes.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
            }
            auto result = Plist::parse(bytes);
            if (!result) {
                continue;
            }
            ++readable;
            auto binary = Plist::parse(Plist::serialize(*result.value, PlistFormat::Binary));
            ASSERT_TRUE(binary) << "round " << round << ": " << binary.error;
            ASSERT_EQ(*binary.value, *result.value) << "round " << round;
            auto xml = Plist::parse(Plist::serialize(*result.value, PlistFormat::Xml));
            ASSERT_TRUE(xml) << "round " << round << ": " << xml.error;
            ASSERT_EQ(*xml.value, wholeSeconds(*result.value)) << "round " << round;
        }
    }
    // More than 100 readable copies ensures the checks above actually ran.
    EXPECT_GT(readable, 100);
}
