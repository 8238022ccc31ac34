#include "platform/graphics/PdfContext.h"

#include "platform/graphics/BitmapContext.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>

using namespace platform;

namespace {

// The parts of a PDF's object dictionaries that the tests look at, read from
// the bytes themselves (Qt writes the dictionaries uncompressed).
struct ParsedPdf {
    std::vector<Size> mediaBoxes; // of each page object, in file order
    int imageCount = 0;
    int fontCount = 0;
};

ParsedPdf parse(const std::vector<std::uint8_t>& bytes) {
    const std::string text(bytes.begin(), bytes.end());
    ParsedPdf pdf;
    const std::regex page(R"(/Type\s*/Page\b(?!s))");
    const std::regex box(R"(/MediaBox\s*\[\s*([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s*\])");
    // Each page object lies between "obj" and "endobj".
    std::size_t at = 0;
    while ((at = text.find(" obj", at)) != std::string::npos) {
        const std::size_t end = text.find("endobj", at);
        if (end == std::string::npos)
            break;
        const std::string object = text.substr(at, end - at);
        at = end;
        std::smatch match;
        if (std::regex_search(object, page) && std::regex_search(object, match, box))
            pdf.mediaBoxes.push_back(
                {std::stod(match[3]) - std::stod(match[1]), std::stod(match[4]) - std::stod(match[2])});
        if (object.find("/Subtype /Image") != std::string::npos)
            ++pdf.imageCount;
        if (object.find("/Type /Font") != std::string::npos)
            ++pdf.fontCount;
    }
    return pdf;
}

Image solidImage(int pixels) {
    BitmapContext context({double(pixels), double(pixels)}, 1.0, Opacity::Opaque);
    context.fillRect({0, 0, double(pixels), double(pixels)}, Color::fromRGBA(0.2, 0.4, 0.6));
    return context.image();
}

std::vector<std::uint8_t> readFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return {bytes.begin(), bytes.end()};
}

} // namespace

TEST(PdfContextTest, PagesHaveTheirMediaBoxesInPoints) {
    PdfContext pdf({768, 960});
    ASSERT_TRUE(pdf.isValid());
    pdf.beginPage();
    EXPECT_EQ(pdf.size(), (Size{768, 960}));
    pdf.fillRect({0, 0, 100, 100}, Color::fromRGBA(1, 0, 0));
    pdf.endPage();
    pdf.beginPage();
    pdf.strokeRect({10, 10, 300, 300}, Color::black(), 2);
    pdf.beginPage({200, 100}); // ends the open page first
    EXPECT_EQ(pdf.size(), (Size{200, 100}));
    EXPECT_EQ(pdf.pageCount(), 3);
    const auto bytes = pdf.close();

    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5), "%PDF-");
    const ParsedPdf parsed = parse(bytes);
    ASSERT_EQ(parsed.mediaBoxes.size(), 3u);
    EXPECT_EQ(parsed.mediaBoxes[0], (Size{768, 960}));
    EXPECT_EQ(parsed.mediaBoxes[1], (Size{768, 960}));
    EXPECT_EQ(parsed.mediaBoxes[2], (Size{200, 100}));
}

TEST(PdfContextTest, TextStaysVectorAndImagesAreEmbedded) {
    PdfContext textOnly({768, 960});
    textOnly.beginPage();
    TextStyle style;
    style.font = Font("Helvetica-Bold", 18);
    textOnly.drawText("Ideas", Rect(0, 0, 768, 40), style);
    const ParsedPdf text = parse(textOnly.close());
    EXPECT_GE(text.fontCount, 1);
    EXPECT_EQ(text.imageCount, 0);

    PdfContext withImage({768, 960});
    withImage.beginPage();
    withImage.drawImage(solidImage(64), Rect(0, 0, 384, 480));
    const ParsedPdf image = parse(withImage.close());
    EXPECT_EQ(image.imageCount, 1);
}

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Ink on a clear page: a band of the given share of the rows.
Image inkImage(double coveredShare) {
    BitmapContext context({200, 200}, 1.0, Opacity::Transparent);
    context.fillRect({0, 0, 200, 200 * coveredShare}, Color::fromRGBA(0.8, 0.1, 0.1));
    return context.image();
}

int count(const std::vector<std::uint8_t>& bytes, const std::string& what) {
    const std::string text(bytes.begin(), bytes.end());
    int found = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++found;
    return found;
}

TEST(PdfContextTest, IntoAFileWrittenAsThePagesGoAndPutInPlaceWhole) {
    testing_support::TemporaryFolder folder;
    const std::string path = folder.path() + "/Trip.pdf";
    {
        PdfContext pdf(path, {768, 960});
        ASSERT_TRUE(pdf.isValid());
        for (int page = 0; page < 3; ++page) {
            pdf.beginPage();
            pdf.drawImage(inkImage(0.1 + 0.1 * page), Rect(0, 0, 768, 960));
        }
        EXPECT_GT(pdf.bytesWritten(), 0u);           // the first pages are in the file already
        EXPECT_FALSE(std::filesystem::exists(path)); // nothing half-written in its place
        ASSERT_TRUE(pdf.closeFile(folder.path() + "/Trip 9-00.pdf"));
    }
    EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"Trip 9-00.pdf"});
    EXPECT_EQ(parse(readFile(folder.path() + "/Trip 9-00.pdf")).mediaBoxes.size(), 3u);
    {
        // Closing on destruction puts it under its own path.
        PdfContext pdf(path, {100, 100});
        pdf.beginPage();
    }
    const ParsedPdf parsed = parse(readFile(path));
    ASSERT_EQ(parsed.mediaBoxes.size(), 1u);
    EXPECT_EQ(parsed.mediaBoxes[0], (Size{100, 100}));
    {
        PdfContext dropped(folder.path() + "/Dropped.pdf", {100, 100});
        dropped.beginPage();
        dropped.discard();
    }
    EXPECT_EQ(filesIn(folder.path()), (std::vector<std::string>{"Trip 9-00.pdf", "Trip.pdf"}));
}

TEST(PdfContextTest, ARepeatedImageIsStoredOnceAndClearInkLosslessly) {
    const Image paper = solidImage(64);
    PdfContext pdf({768, 960});
    for (int page = 0; page < 3; ++page) {
        pdf.beginPage();
        pdf.drawImage(paper, Rect(0, 0, 768, 960));
        pdf.drawImage(inkImage(0.2), Rect(0, 0, 768, 960)); // new pixels on every page
    }
    const auto bytes = pdf.close();
    // The paper once (JPEG); the ink of each page as Flate with its mask.
    EXPECT_EQ(count(bytes, "/DCTDecode"), 1);
    EXPECT_EQ(parse(bytes).imageCount, 1 + 3 * 2);

    struct Case {
        const char* name;
        Image image;
        bool lossless;
    };
    const Case cases[] = {
        {"opaque", solidImage(32), false},
        {"clear", inkImage(0), true},
        {"a fifth inked", inkImage(0.2), true},
        {"mostly covered", inkImage(0.8), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PdfContext::storesLosslessly(c.image.qimage()), c.lossless) << c.name;
}

TEST(PdfContextTest, FailuresGiveNoDocument) {
    testing_support::TemporaryFolder folder;
    PdfContext unwritable(folder.path() + "/missing/folder/out.pdf", {768, 960});
    EXPECT_FALSE(unwritable.isValid());
    unwritable.beginPage();
    EXPECT_TRUE(unwritable.close().empty());

    const std::string path = folder.path() + "/empty.pdf";
    PdfContext noPages(path, {768, 960});
    EXPECT_TRUE(noPages.close().empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    EXPECT_TRUE(noPages.close().empty()); // a second close does nothing
}
