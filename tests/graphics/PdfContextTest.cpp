#include "platform/graphics/PdfContext.h"

#include "platform/graphics/BitmapContext.h"
#include "tests/support/PdfTools.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QPainter>
#include <QProcess>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <zlib.h>

using namespace platform;

namespace {

// The parts of a PDF's object dictionaries that the tests look at, read from
// the bytes themselves (the dictionaries are written uncompressed). An object
// defined again later in the file (an update section) counts as its last
// definition, as readers take it.
struct ParsedPdf {
    std::vector<Size> mediaBoxes; // of each page object, in file order
    int imageCount = 0;
    int fontCount = 0;
};

ParsedPdf parse(const std::vector<std::uint8_t>& bytes) {
    const std::string text(bytes.begin(), bytes.end());
    const std::regex header(R"((\d+) 0 obj\b)");
    std::map<int, std::string> objects;
    std::vector<int> order; // of first definition
    for (auto it = std::sregex_iterator(text.begin(), text.end(), header); it != std::sregex_iterator();
         ++it) {
        const auto start = std::size_t(it->position(0));
        const std::size_t end = text.find("endobj", start);
        if (end == std::string::npos)
            break;
        const int number = std::stoi((*it)[1]);
        if (!objects.count(number))
            order.push_back(number);
        objects[number] = text.substr(start, end - start);
    }
    // Objects an update section frees are gone.
    for (std::size_t at = text.find("\nxref\n"); at != std::string::npos;
         at = text.find("\nxref\n", at + 1)) {
        std::istringstream section(text.substr(at + 6, text.find("trailer", at) - at - 6));
        int first = 0, count = 0;
        while (section >> first >> count) {
            for (int i = 0; i < count; ++i) {
                std::string offset, generation, kind;
                section >> offset >> generation >> kind;
                if (kind == "f")
                    objects.erase(first + i);
            }
        }
    }
    ParsedPdf pdf;
    const std::regex page(R"(/Type\s*/Page\b(?!s))");
    const std::regex box(R"(/MediaBox\s*\[\s*([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s*\])");
    for (const int number : order) {
        if (!objects.count(number))
            continue;
        const std::string& object = objects[number];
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

// The document has one cross-reference section, each of whose entries in
// use points at the object it names, and every object is defined once;
// answers how many entries are in use. The section is read as a reader that
// seeks into it does: each entry exactly 20 bytes ("nnnnnnnnnn ggggg n" and a
// two-byte line end), its offset that of "N G obj" in the file itself.
int checkCrossReferences(const std::vector<std::uint8_t>& bytes) {
    const std::string text(bytes.begin(), bytes.end());
    const auto startxref = text.rfind("startxref");
    if (startxref == std::string::npos || text.find("\nxref\n") != text.rfind("\nxref\n"))
        return -1;
    const std::size_t xref = std::stoul(text.substr(startxref + 9));
    if (text.compare(xref, 5, "xref\n") != 0)
        return -1;
    const std::regex header(R"((\d+) (\d+)\r?\n)");
    const std::regex entry(R"((\d{10}) (\d{5}) ([nf])( \r| \n|\r\n))");
    std::size_t at = xref + 5;
    int used = 0;
    while (text.compare(at, 7, "trailer") != 0) {
        const std::size_t lineEnd = text.find('\n', at);
        std::smatch match;
        if (lineEnd == std::string::npos ||
            !std::regex_match(text.begin() + at, text.begin() + lineEnd + 1, match, header))
            return -1;
        const int first = std::stoi(match[1]);
        const int count = std::stoi(match[2]);
        at = lineEnd + 1;
        for (int i = 0; i < count; ++i, at += 20) {
            if (at + 20 > text.size() ||
                !std::regex_match(text.begin() + at, text.begin() + at + 20, match, entry))
                return -1;
            if (match[3] != "n")
                continue;
            const std::string object =
                std::to_string(first + i) + " " + std::to_string(std::stoi(match[2])) + " obj";
            if (text.compare(std::stoul(match[1]), object.size(), object) != 0)
                return -1;
            ++used;
        }
    }
    const std::regex definition(R"((^|\s)\d+ 0 obj\b)");
    const auto defined =
        std::distance(std::sregex_iterator(text.begin(), text.end(), definition), std::sregex_iterator());
    return defined == used ? used : -1;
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
    const auto trip = readFile(folder.path() + "/Trip 9-00.pdf");
    EXPECT_EQ(parse(trip).mediaBoxes.size(), 3u);
    EXPECT_GT(checkCrossReferences(trip), 6); // three inks and their masks among them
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
        EXPECT_EQ(PdfEncodedImage::storesLosslessly(c.image.qimage()), c.lossless) << c.name;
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

// Anti-aliased strokes of a few colours over a clear image, as a page's ink.
Image strokesImage() {
    BitmapContext context({200, 200}, 1.0, Opacity::Transparent);
    const Color colours[] = {Color::fromRGBA(0.8, 0.1, 0.1), Color::fromRGBA(0.1, 0.2, 0.9, 0.6),
                             Color::black()};
    for (int i = 0; i < 12; ++i)
        context.strokeLine({10.0 + 3 * i, 15.0 * i + 5}, {190.0 - 7 * i, 15.0 * i + 12.3}, colours[i % 3],
                           1.5 + i % 4);
    return context.image();
}

// The images of a one-page document as poppler reads them: the colour,
// then its soft mask.
std::vector<QImage> extractedImages(const std::vector<std::uint8_t>& pdf) {
    testing_support::TemporaryFolder folder;
    QFile file(QString::fromStdString(folder.path() + "/ink.pdf"));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(pdf.data()), qint64(pdf.size())) != qint64(pdf.size()))
        return {};
    file.close();
    QProcess extractor;
    extractor.start("pdfimages", {"-png", file.fileName(), QString::fromStdString(folder.path() + "/image")});
    if (!extractor.waitForFinished(60000) || extractor.exitCode() != 0)
        return {};
    std::vector<QImage> images;
    for (const char* name : {"/image-000.png", "/image-001.png"})
        images.emplace_back(QString::fromStdString(folder.path() + name));
    return images;
}

TEST(PdfContextTest, ClearInkIsStoredWithoutLoss) {
    const Image ink = strokesImage();
    // The context's own pixels, and those of a painting file.
    const QImage forms[] = {ink.qimage(),
                            ink.qimage().convertToFormat(QImage::Format_RGBA8888_Premultiplied)};
    for (const QImage& form : forms) {
        SCOPED_TRACE(form.format());
        ASSERT_TRUE(PdfEncodedImage::storesLosslessly(form));
        PdfContext pdf({200, 200});
        pdf.beginPage();
        pdf.fillRect({0, 0, 200, 200}, Color::white());
        pdf.drawImage(Image(form), Rect(0, 0, 200, 200));
        const auto bytes = pdf.close();
        EXPECT_GT(checkCrossReferences(bytes), 2); // the ink, its mask and the writer's objects
        const auto images = extractedImages(bytes);
        ASSERT_EQ(images.size(), 2u);
        const QImage color = images[0].convertToFormat(QImage::Format_RGB32);
        const QImage mask = images[1].convertToFormat(QImage::Format_Grayscale8);
        ASSERT_EQ(color.size(), QSize(200, 200));
        ASSERT_EQ(mask.size(), QSize(200, 200));
        // The mask is the alpha exactly; the colour under it gives back the
        // premultiplied pixel up to rounding.
        int worstAlpha = 0, worstColor = 0;
        const QImage source = form.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                const QRgb want = source.pixel(x, y);
                const int alpha = mask.constScanLine(y)[x];
                const QRgb got = qPremultiply(qRgba(qRed(color.pixel(x, y)), qGreen(color.pixel(x, y)),
                                                    qBlue(color.pixel(x, y)), alpha));
                worstAlpha = std::max(worstAlpha, std::abs(alpha - qAlpha(want)));
                worstColor =
                    std::max({worstColor, std::abs(qRed(got) - qRed(want)),
                              std::abs(qGreen(got) - qGreen(want)), std::abs(qBlue(got) - qBlue(want))});
            }
        EXPECT_EQ(worstAlpha, 0);
        EXPECT_LE(worstColor, 1);
    }
}

TEST(PdfContextTest, AnImageSplitInItsOwnPixelsEncodesAsACopyWould) {
    // Ink (lossless) in both pixel forms, and a half-covered film with holes
    // (JPEG and a mask): each split where its pixels are, written over as
    // they are read, and split into blocks of its own while shared.
    QImage film(120, 90, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < film.height(); ++y)
        for (int x = 0; x < film.width(); ++x)
            film.setPixel(x, y,
                          (x / 7 + y / 5) % 4 == 0 ? 0u : qPremultiply(qRgba(x * 2, 200 - y, 90, 60 + x)));
    const QImage ink = strokesImage().qimage();
    const QImage forms[] = {ink, ink.convertToFormat(QImage::Format_RGBA8888_Premultiplied), film};
    for (const QImage& form : forms) {
        SCOPED_TRACE(form.format());
        const QImage before = form.copy();
        const auto shared = PdfEncodedImage::encode(form);
        QImage own = form.copy();
        ASSERT_TRUE(own.isDetached());
        const auto inPlace = PdfEncodedImage::encode(std::move(own));
        ASSERT_FALSE(shared.isNull());
        EXPECT_EQ(inPlace.colorFilter, shared.colorFilter);
        EXPECT_EQ(inPlace.color, shared.color);
        EXPECT_EQ(inPlace.alpha, shared.alpha);
        EXPECT_FALSE(shared.isOpaque());
        EXPECT_EQ(form, before) << "a shared image is left as it was";
    }
    EXPECT_FALSE(PdfEncodedImage::storesLosslessly(film));
}

TEST(PdfContextTest, ClearInkPlanesMatchAPixelByPixelSplitAtEveryRowLength) {
    // Runs of clear pixels of every length, ink of every coverage, rows
    // whose ends cut the runs anywhere; in both pixel forms, in place and
    // shared. The colour of a clear pixel repeats the one before it.
    const auto inflated = [](const std::vector<std::uint8_t>& data, std::size_t size) {
        std::vector<std::uint8_t> out(size);
        uLongf length = uLongf(size);
        EXPECT_EQ(::uncompress(out.data(), &length, data.data(), uLong(data.size())), Z_OK);
        EXPECT_EQ(length, size);
        return out;
    };
    std::mt19937 random(7);
    for (const int width : {1, 3, 4, 5, 7, 9, 30, 31}) {
        QImage ink(width, 23, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < ink.height(); ++y)
            for (int x = 0; x < width;) {
                const int run = int(random() % 11);
                const bool clear = random() % 3 != 0;
                for (int i = 0; i < run && x < width; ++i, ++x) {
                    const int alpha = clear ? 0 : random() % 2 ? 255 : int(random() % 256);
                    ink.setPixel(x, y,
                                 qPremultiply(qRgba(int(random() % 256), int(random() % 256),
                                                    int(random() % 256), alpha)));
                }
            }
        std::vector<std::uint8_t> color, alpha;
        std::uint8_t r = 0, g = 0, b = 0;
        for (int y = 0; y < ink.height(); ++y)
            for (int x = 0; x < width; ++x) {
                const QRgb pixel = ink.pixel(x, y);
                if (qAlpha(pixel) != 0) {
                    const QRgb straight = qUnpremultiply(pixel);
                    r = std::uint8_t(qRed(straight));
                    g = std::uint8_t(qGreen(straight));
                    b = std::uint8_t(qBlue(straight));
                }
                color.insert(color.end(), {r, g, b});
                alpha.push_back(std::uint8_t(qAlpha(pixel)));
            }
        for (const QImage& form : {ink, ink.convertToFormat(QImage::Format_RGBA8888_Premultiplied)}) {
            SCOPED_TRACE(testing::Message() << "width " << width << " format " << form.format());
            const auto shared = PdfEncodedImage::encodeLossless(form);
            const auto inPlace = PdfEncodedImage::encodeLossless(form.copy());
            ASSERT_FALSE(shared.isNull());
            const auto gotColor = inflated(shared.color, color.size());
            EXPECT_EQ(inflated(shared.alpha, alpha.size()), alpha);
            EXPECT_EQ(inPlace.color, shared.color);
            EXPECT_EQ(inPlace.alpha, shared.alpha);
            int worst = 0;
            for (std::size_t i = 0; i < color.size(); ++i)
                worst = std::max(worst, std::abs(int(gotColor[i]) - int(color[i])));
            EXPECT_LE(worst, 1) << "unpremultiplied up to rounding";
        }
    }
}

TEST(PdfContextTest, PhotosAreStoredAsJpegWithAMaskWhereNeededAndReadBack) {
    // A photo, left half red and right half blue; and a see-through green
    // film that covers all of its image.
    QImage photo(100, 100, QImage::Format_RGB32);
    photo.fill(qRgb(220, 20, 20));
    for (int y = 0; y < 100; ++y)
        for (int x = 50; x < 100; ++x)
            photo.setPixel(x, y, qRgb(20, 20, 220));
    QImage film(100, 100, QImage::Format_ARGB32_Premultiplied);
    film.fill(qPremultiply(qRgba(0, 200, 0, 128)));

    testing_support::TemporaryFolder folder;
    const std::string path = folder.path() + "/photos.pdf";
    {
        PdfContext pdf(path, {200, 200});
        pdf.beginPage();
        pdf.fillRect({0, 0, 200, 200}, Color::white());
        pdf.drawImage(Image(photo), Rect(0, 0, 100, 100));
        pdf.drawImage(Image(film), Rect(100, 100, 100, 100));
        pdf.beginPage(); // the same photo again, on the next page
        pdf.drawImage(Image(photo), Rect(100, 0, 100, 100));
        ASSERT_TRUE(pdf.closeFile());
    }
    const auto bytes = readFile(path);
    EXPECT_EQ(count(bytes, "/DCTDecode"), 2);
    EXPECT_EQ(parse(bytes).imageCount, 3); // the photo once, the film and its mask

    std::string complaints;
    const auto pages = testing_support::rasterisePdf(path, 72, &complaints);
    EXPECT_EQ(complaints, "");
    ASSERT_EQ(pages.size(), 2u);
    struct Sample {
        int page, x, y;
        QRgb expected;
    };
    const Sample samples[] = {
        {0, 25, 50, qRgb(220, 20, 20)},     {0, 75, 50, qRgb(20, 20, 220)},
        {0, 150, 150, qRgb(127, 228, 127)}, // half green over white
        {0, 150, 50, qRgb(255, 255, 255)},  {1, 125, 50, qRgb(220, 20, 20)},
        {1, 175, 50, qRgb(20, 20, 220)},
    };
    for (const Sample& s : samples) {
        const QRgb got = pages[std::size_t(s.page)].pixel(s.x, s.y);
        const int off =
            std::max({std::abs(qRed(got) - qRed(s.expected)), std::abs(qGreen(got) - qGreen(s.expected)),
                      std::abs(qBlue(got) - qBlue(s.expected))});
        EXPECT_LE(off, 6) << "page " << s.page << " at " << s.x << "," << s.y << ": " << std::hex << got;
    }
}
