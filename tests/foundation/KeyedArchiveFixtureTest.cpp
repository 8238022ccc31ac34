// Archives exchanged with Python's plistlib (fixtures/keyed_archive_fixtures.py):
// one made by Python that we must read, and one made by us that the script
// checks and that our writer must keep producing.

#include "tests/foundation/KeyedArchiveTestGraph.h"

#include "platform/foundation/PlistHandle.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

using namespace platform;
using namespace archive_test;

namespace {

// Fixtures live in the source tree, so the path starts from testing_support::sourceDir() and not
// from the build folder.
std::string fixturePath(const char* name) {
    return testing_support::sourceDir() + "/tests/foundation/fixtures/" + name;
}

// Reads the whole file as bytes. A file that cannot be opened gives an empty vector, which the
// caller treats as absent.
std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The notebook that scribora_made.archive holds; the script expects exactly this.
std::shared_ptr<SampleNote> fixtureNotebook() {
    // Two pages, the second with no file name and no image path, so the archive holds "$null"
    // references for them. The extras mix integers, a double, a bool, data, a negative number, a
    // value above 32 bits and a nested list.
    auto note = makeNotebook(2);
    note->title = "Notizen ✎ 日本";
    note->pages[1]->fileName.reset();
    note->pages[1]->imageFilePath.reset();
    note->extras = ArchiveValue::dictionaryWithEntries({
        {"count", ArchiveValue::numberWithInteger(7)},
        {"ratio", ArchiveValue::numberWithDouble(0.25)},
        {"flag", ArchiveValue::numberWithBool(true)},
        {"blob", ArchiveValue::dataWithBytes({0, 1, 2, 0xff})},
        {"negative", ArchiveValue::numberWithInteger(-5)},
        {"big", ArchiveValue::numberWithInteger(std::int64_t{1} << 40)},
        {"list", ArchiveValue::arrayWithItems({"a", ArchiveValue::numberWithDouble(2.5)},
                                              ArchiveMutability::Immutable)},
    });
    return note;
}

// The property list as XML text: equal text means equal kinds, values and order.
std::string asXml(const std::vector<std::uint8_t>& bytes) {
    // Returns empty text when the bytes do not parse; callers assert against that.
    PlistHandle root = plistFromBinary(bytes);
    if (!root)
        return {};
    char* xml = nullptr;
    std::uint32_t length = 0;
    // plist_to_xml allocates the text, which must be released with plist_to_xml_free. The string
    // is built from the returned length, not by scanning for a NUL.
    plist_to_xml(root.get(), &xml, &length);
    std::string text(xml, length);
    plist_to_xml_free(xml);
    return text;
}

class KeyedArchiveFixture : public ::testing::Test {
protected:
    KeyedArchiveFixture() { registerSampleClasses(registry_); }
    ArchiveClassRegistry registry_;
};

} // namespace

TEST_F(KeyedArchiveFixture, ReadsTheArchiveMadeByPlistlib) {
    std::int64_t big = 0;
    std::int64_t negative = 0;
    // Registering "Note" again replaces the sample decoder. This one reads two 64-bit keys into
    // locals and then hands the same coder to SampleNote::decode, so the note still decodes fully.
    registry_.registerClass("Note", [&](KeyedUnarchiver& coder) {
        big = coder.decodeInt64("Big");
        negative = coder.decodeInt64("Negative");
        return SampleNote::decode(coder);
    });
    auto result = KeyedUnarchiver::unarchiveObjectWithFile(fixturePath("python_made.archive"), registry_);
    ASSERT_TRUE(result) << result.error;
    auto note = result.root.objectAs<SampleNote>();
    ASSERT_TRUE(note);

    EXPECT_EQ(note->title, "Ideas — 日本");
    EXPECT_EQ(note->noteID, 700000000.5);
    EXPECT_FALSE(note->passcode);
    EXPECT_EQ(note->categoryIndex, 3);
    EXPECT_EQ(note->paperIndex, -1);
    EXPECT_EQ(big, std::int64_t{1} << 40);
    EXPECT_EQ(negative, -(std::int64_t{1} << 40));
    EXPECT_EQ(note->backgroundFile, "/old/device/Library/InApp/01_Basic/paper_02.png");
    EXPECT_EQ(note->dateCreated->timeIntervalSince1970(), 700000000.5);
    EXPECT_EQ(note->dateModified->timeIntervalSince1970(), 700003600.0);
    ASSERT_EQ(note->pages.size(), 2u);
    EXPECT_EQ(note->currentPage, note->pages[1]);

    const auto& first = *note->pages[0];
    EXPECT_FALSE(first.clearPage);
    EXPECT_EQ(first.fileName, "Page_700000000.500000.jpg");
    EXPECT_EQ(first.createdDate->timeIntervalSince1970(), 700000000.5);
    ASSERT_EQ(first.elements.size(), 2u);
    EXPECT_EQ(first.elements[0]->frame, "{{10.5, 20}, {300, 44}}");
    auto box = first.elements[0]->content.objectAs<SampleTextBox>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, "Réunion ✎ 会議");
    EXPECT_EQ(box->alignment, 1);
    EXPECT_EQ(box->verticalAlignment, 2);
    EXPECT_EQ(box->font, (FontDescription{"Noteworthy-Bold", "Noteworthy", 21.5, false}));
    EXPECT_EQ(box->color, (ArchivedColor{1, 0.5, 0.25, 0.75})) << "a device RGB colour reads as a colour";
    EXPECT_EQ(first.elements[1]->type, 1);
    EXPECT_EQ(first.elements[1]->content, ArchiveValue("700000100.000000-image"));

    const auto& second = *note->pages[1];
    EXPECT_TRUE(second.clearPage);
    EXPECT_FALSE(second.fileName);
    EXPECT_FALSE(second.imageFilePath);
    ASSERT_EQ(second.elements.size(), 2u);
    auto white = second.elements[0]->content.objectAs<SampleTextBox>();
    ASSERT_TRUE(white);
    EXPECT_EQ(white->text, "");
    EXPECT_EQ(white->color, (ArchivedColor{0.5, 0.5, 0.5, 1}));
    EXPECT_EQ(second.elements[1]->content, ArchiveValue("/old/device/Library/PaintImage-700000060.000000"));

    auto extras = note->extras.dictionary();
    ASSERT_TRUE(extras);
    // A plain dictionary from the Python archive reads as immutable, and its "mutable" entry holds
    // a text.
    EXPECT_EQ(extras->mutability, ArchiveMutability::Immutable);
    EXPECT_EQ(*extras->find("count"), ArchiveValue::numberWithInteger(7));
    EXPECT_EQ(*extras->find("ratio"), ArchiveValue::numberWithDouble(0.125));
    EXPECT_EQ(*extras->find("flag"), ArchiveValue::numberWithBool(true));
    EXPECT_EQ(*extras->find("blob"), ArchiveValue::dataWithBytes({0, 1, 0xfe, 0xff}));
    EXPECT_EQ(*extras->find("list"), ArchiveValue::arrayWithItems({"x", ArchiveValue::numberWithInteger(-3)},
                                                                  ArchiveMutability::Immutable));
    EXPECT_EQ(*extras->find("mutable"), ArchiveValue("changeable"));
}

TEST_F(KeyedArchiveFixture, WriterStillProducesTheArchiveThatPlistlibChecked) {
    auto bytes = KeyedArchiver::archivedDataWithRootObject(ArchiveValue(fixtureNotebook()));
    ASSERT_TRUE(bytes);
    const std::string path = fixturePath("scribora_made.archive");
    // With SCRIBORA_UPDATE_FIXTURES set, the test rewrites the committed file from the current
    // writer and skips, so nothing is compared on that run; the new file still has to pass the
    // script's check.
    if (std::getenv("SCRIBORA_UPDATE_FIXTURES")) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
        GTEST_SKIP() << "wrote " << path << "; check it with keyed_archive_fixtures.py check";
    }
    const auto committed = readFile(path);
    ASSERT_FALSE(committed.empty()) << path;
    // Comparing XML instead of bytes checks kinds, values and order, while ignoring how the binary
    // form places and numbers its objects.
    const std::string expected = asXml(committed);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(asXml(*bytes), expected);

    // And the committed file reads back as the notebook it was made from.
    auto result = KeyedUnarchiver::unarchiveObjectWithData(committed, registry_);
    ASSERT_TRUE(result) << result.error;
    auto note = result.root.objectAs<SampleNote>();
    ASSERT_TRUE(note);
    EXPECT_EQ(note->title, "Notizen ✎ 日本");
    EXPECT_EQ(note->currentPage, note->pages.at(1));
    // The extras must equal a freshly built set, so every kind in them survives the file.
    EXPECT_EQ(note->extras, fixtureNotebook()->extras);
}
