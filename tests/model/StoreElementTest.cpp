/*
 * Tests how StoreElement keeps its content. A painting copies its snapshot into a new PaintImage-
 * file in the library on each set. A failed copy keeps the earlier file. Pictures and text boxes
 * keep what they are given. A text box configuration copies deeply. The fixture lists library
 * entries starting with PaintImage-, so each test can count the painting files that were made.
 */
#include "model/StoreElement.h"
#include "model/FilesUtils.h"
#include "platform/foundation/AtomicFile.h"
#include "tests/model/ModelTestSupport.h"

#include <filesystem>

namespace fs = std::filesystem;
using model_test::ModelTest;
using scribora::ElementContent;
using scribora::FilesUtils;
using scribora::StoreElement;
using scribora::TextBoxConfiguration;

namespace {

class StoreElementTest : public ModelTest {
protected:
    // rfind from position 0 can only match at the start, so this is a prefix test. The list keeps
    // the order entriesOf gives, which the first test compares as first file, then second.
    std::vector<std::string> paintingFiles() {
        std::vector<std::string> names;
        for (const auto& name : model_test::entriesOf(FilesUtils::getLibraryFolder())) {
            if (name.rfind("PaintImage-", 0) == 0) {
                names.push_back(name);
            }
        }
        return names;
    }
};

// Snapshots are written whole under a fresh name (never in place), as the
// snapshot writer does, so a painting may share the snapshot's file.
TEST_F(StoreElementTest, EachPaintingCommitMakesANewFileOfTheSnapshot) {
    // The same snapshot path is overwritten between commits, so only a copy taken at commit time
    // can keep the first drawing.
    const std::string snapshot = FilesUtils::getUndoFolder() + "/Undo1.000000.png";
    StoreElement element;
    element.setElementType(StoreElement::Painting);
    element.setElementFrame(platform::Rect(0, 0, 768, 960));

    // An ASSERT inside a lambda only returns from the lambda, so a failed write ends the lambda,
    // not the test.
    const auto writeSnapshot = [&](const std::string& text) {
        ASSERT_TRUE(
            platform::writeScratchFile(snapshot, std::vector<std::uint8_t>(text.begin(), text.end())));
    };
    writeSnapshot("first drawing");
    element.setElementContent(snapshot);
    const auto first = element.contentFileName();
    writeSnapshot("second drawing");
    element.setElementContent(snapshot);
    const auto second = element.contentFileName();

    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    // Two commits leave exactly two painting files. Committing the second does not delete the
    // first.
    EXPECT_EQ(paintingFiles(), (std::vector<std::string>{*first, *second}));
    const std::string library = FilesUtils::getLibraryFolder();
    // The former painting stays: an archive on disk may still name it.
    EXPECT_EQ(model_test::readText(library + "/" + *first), "first drawing");
    EXPECT_EQ(element.contentFilePath(), library + "/" + *second);
    EXPECT_EQ(model_test::readText(*element.contentFilePath()), "second drawing");
    // The snapshot stays in the undo folder: the element copies it rather than moving it.
    EXPECT_TRUE(fs::exists(snapshot));
}

TEST_F(StoreElementTest, AFailedPaintingCopyKeepsTheFormerContent) {
    const std::string snapshot = FilesUtils::getUndoFolder() + "/Undo2.000000.png";
    model_test::writeFile(snapshot, "drawing");
    StoreElement element;
    element.setElementType(StoreElement::Painting);
    element.setElementContent(snapshot);
    const auto former = element.contentFileName();
    ASSERT_TRUE(former);

    // Copying from a missing file fails. The log shows error 71, the element keeps its first file,
    // and no new painting file appears.
    element.setElementContent(FilesUtils::getUndoFolder() + "/missing.png");
    EXPECT_TRUE(log.contains("Error 71: "));
    EXPECT_EQ(element.contentFileName(), former);
    EXPECT_EQ(paintingFiles(), std::vector<std::string>{*former});

    // None leaves the element without content.
    element.setElementContent(std::monostate{});
    EXPECT_EQ(element.contentFileName(), std::nullopt);
}

TEST_F(StoreElementTest, OtherElementsHoldWhatTheyAreGiven) {
    auto configuration = std::make_shared<TextBoxConfiguration>();
    StoreElement text;
    text.setElementContent(configuration);
    EXPECT_EQ(text.textBoxConfiguration(), configuration);

    StoreElement picture;
    picture.setElementType(StoreElement::Picture);
    // A picture keeps the stored string as its name, even a full path from another device. Its
    // path is rebuilt from the last component inside the current library.
    picture.setElementContent(std::string("/old/device/Library/1355390700.000000-image"));
    EXPECT_EQ(picture.contentFileName(), "/old/device/Library/1355390700.000000-image");
    EXPECT_EQ(picture.contentFilePath(), FilesUtils::getLibraryFolder() + "/1355390700.000000-image");
    EXPECT_TRUE(paintingFiles().empty());

    // An empty name, or one whose last component is "..", yields no path, so content can never
    // resolve to the library itself or above it.
    for (const char* unsafe : {"", "..", "pictures/.."}) {
        picture.setElementContent(std::string(unsafe));
        EXPECT_EQ(picture.contentFilePath(), std::nullopt) << unsafe;
    }
    // A text box names no file.
    EXPECT_EQ(text.contentFilePath(), std::nullopt);
}

TEST_F(StoreElementTest, AConfigurationCopySharesNothingWithItsSource) {
    TextBoxConfiguration plain;
    // A fresh configuration has no text, font or colour, and both alignments are 0.
    EXPECT_FALSE(plain.textValue() || plain.fontValue() || plain.textColor());
    EXPECT_EQ(plain.textAligmentValue(), 0);
    EXPECT_EQ(plain.textVerticalAligmentValue(), 0);

    TextBoxConfiguration source;
    source.setTextValue(std::string("Shopping"));
    source.setTextAligmentValue(1);
    source.setTextVerticalAligmentValue(2);
    source.setFontValue(platform::Font("MarkerFelt-Wide", 24));
    source.setTextColor(platform::Color::fromRGBA(0.2, 0.4, 0.6, 0.8));

    // copy() gives a new configuration. Every change made to it below must leave the source
    // exactly as it was set.
    auto copy = source.copy();
    EXPECT_EQ(copy->textValue(), source.textValue());
    EXPECT_EQ(copy->textAligmentValue(), 1);
    EXPECT_EQ(copy->textVerticalAligmentValue(), 2);
    EXPECT_EQ(copy->fontValue(), source.fontValue());
    EXPECT_EQ(copy->textColor(), source.textColor());

    copy->setTextValue(std::string("Changed"));
    copy->setTextAligmentValue(2);
    copy->setFontValue(platform::Font("Georgia", 12));
    copy->setTextColor(platform::Color::black());
    EXPECT_EQ(source.textValue(), "Shopping");
    EXPECT_EQ(source.textAligmentValue(), 1);
    // fontValue is dereferenced to read the source font's name.
    EXPECT_EQ(source.fontValue()->name(), "MarkerFelt-Wide");
    EXPECT_EQ(source.textColor(), platform::Color::fromRGBA(0.2, 0.4, 0.6, 0.8));
}

} // namespace
