// A stored notebook with pictures and text boxes, read back from disk and
// exported: the pictures appear in the JPEG pages and the PDF, the text as
// text the PDF holds.

#include "model/FilesUtils.h"
#include "model/NotesManager.h"
#include "model/Page.h"
#include "model/StoreElement.h"
#include "model/TextBoxConfiguration.h"
#include "platform/archive/ZipArchive.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Window.h"
#include "sharing/PrintController.h"
#include "sharing/PrintSheet.h"
#include "tests/sharing/RendererTestSupport.h"
#include "tests/support/PdfTools.h"
#include "tests/support/PictureShapes.h"

#include <cstdlib>

using namespace scribora;
using platform::Rect;
using sharing_test::RendererTest;

namespace {

// The picture is filled pure blue, but exports pass through JPEG and rasterising, so the test
// matches by thresholds rather than exact values.
bool isPictureBlue(QRgb pixel) {
    return qBlue(pixel) > 200 && qRed(pixel) < 60 && qGreen(pixel) < 60;
}

class PageContentExportTest : public RendererTest {
protected:
    // A notebook whose first page holds a blue picture at (100, 600, 200, 150),
    // written to disk and read back.
    void makeStoredNotebook() {
        // Two pages: the picture goes on the first and the text box on the second, so each check
        // can show an item appears on its own page only.
        makeNotebook(2);
        platform::BitmapContext picture({200, 150}, 1.0);
        picture.fillRect({0, 0, 200, 150}, platform::Color::fromRGBA(0, 0, 1));
        // storeImage gives the stored name or nothing, and the element refers to the picture by
        // that name.
        const auto name = FilesUtils::storeImage(picture.image());
        ASSERT_TRUE(name);
        auto element = std::make_shared<StoreElement>();
        element->setElementType(StoreElement::Picture);
        element->setElementFrame(Rect(100, 600, 200, 150));
        element->setElementContent(*name);
        note->pages().front()->addElement(element);
        // And a text box in red Georgia on the second page.
        auto text = std::make_shared<StoreElement>();
        text->setElementType(StoreElement::TextBox);
        text->setElementFrame(Rect(100, 200, 500, 120));
        auto configuration = std::make_shared<TextBoxConfiguration>();
        configuration->setTextValue(std::string(kText));
        configuration->setFontValue(platform::Font("Georgia", 40));
        configuration->setTextColor(platform::Color::fromRGBA(0.8, 0, 0));
        text->setElementContent(configuration);
        note->pages()[1]->addElement(text);
        // After storing and settle(), the manager is reset and the notebook is found again by
        // title. The export then reads the elements back from disk rather than using the objects
        // built here.
        NotesManager::sharedNotesManager().addNewNote(note);
        NotesManager::sharedNotesManager().storeNoteToDisk(note);
        settle();

        NotesManager::resetShared();
        auto& notes = NotesManager::sharedNotesManager();
        // note is cleared first, so the assertion below fails when no stored notebook has the
        // title. If several share the title, the last one found wins.
        note.reset();
        for (const auto& stored : notes.notes()) {
            if (stored->noteTitle() == std::string(kTitle)) {
                note = stored;
            }
        }
        ASSERT_TRUE(note);
        notes.setCurrentNote(note);
        note->setCurrentPage(note->pages().front());
    }
    static constexpr const char* kText = "Scribora exports text";
    // Where the picture's middle is drawn: inside the box's margins.
    static constexpr int kPictureX = 200, kPictureY = 675;
};

// The PDF's text, page by page (form feeds between pages).
std::string pdfText(const std::string& path) {
    // -layout keeps the page layout, and "-" sends the text to stdout. A failed run adds a
    // non-fatal failure and returns empty text, so the page-break assertion in the test then
    // fails.
    const auto text =
        testing_support::runPdfTool("pdftotext", {"-layout", QString::fromStdString(path), "-"});
    if (!text) {
        ADD_FAILURE() << "pdftotext failed on " << path;
        return {};
    }
    return *text;
}

// Scans every pixel of area and returns true at the first strong red. The area has to lie inside
// the image.
bool hasTextRed(const QImage& image, const Rect& area) {
    for (int y = int(area.minY()); y < int(area.maxY()); ++y) {
        for (int x = int(area.minX()); x < int(area.maxX()); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > 150 && qGreen(p) < 80 && qBlue(p) < 80) {
                return true;
            }
        }
    }
    return false;
}

TEST_F(PageContentExportTest, PicturesAndTextAppearInTheJpegPagesAndThePdf) {
    makeStoredNotebook();
    ASSERT_FALSE(HasFatalFailure());
    renderer->prepareNoteForSharing(note);
    finishRun();
    ASSERT_EQ(recorder->items.size(), 1u);
    auto archive = platform::ZipArchive::openFile(*recorder->items.front()->zipToShare());
    ASSERT_TRUE(archive);
    const auto inflated = archive->inflate();
    // The test reads entries 1 and 2 as the two pages in order and does not examine entry 0.
    ASSERT_EQ(inflated.entries.size(), 3u);
    const auto first = platform::Image::fromData(*inflated.entries[1].fileData).qimage();
    const auto second = platform::Image::fromData(*inflated.entries[2].fileData).qimage();
    // Each check runs on both pages, so an item drawn on the wrong page, or on both pages, fails.
    EXPECT_TRUE(isPictureBlue(first.pixel(kPictureX, kPictureY)));
    EXPECT_FALSE(isPictureBlue(second.pixel(kPictureX, kPictureY)));
    EXPECT_TRUE(hasTextRed(second.convertToFormat(QImage::Format_RGB32), Rect(100, 200, 500, 120)));
    EXPECT_FALSE(hasTextRed(first.convertToFormat(QImage::Format_RGB32), Rect(100, 200, 500, 120)));

    renderer->prepareNoteForSharingPDF(note);
    finishRun();
    ASSERT_EQ(recorder->items.size(), 2u);
    // The JPEG checks reuse the same pixel positions and text area here, so they rely on the
    // rasterised pages sharing the JPEG pages' pixel geometry.
    const auto pages = rasterise(*recorder->items[1]->pdfToShare());
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(isPictureBlue(pages[0].pixel(kPictureX, kPictureY)));
    EXPECT_FALSE(isPictureBlue(pages[1].pixel(kPictureX, kPictureY)));
    EXPECT_TRUE(hasTextRed(pages[1], Rect(100, 200, 500, 120)));
    // The text is text in the PDF, on the second page only.
    const std::string text = pdfText(*recorder->items[1]->pdfToShare());
    // pdftotext puts a form feed between pages, so the text before the first form feed is page
    // one.
    const auto pageBreak = text.find('\f');
    ASSERT_NE(pageBreak, std::string::npos);
    // The first occurrence equals the first occurrence after the break only if page one lacks the
    // text. The next line rules out the case where both are npos.
    EXPECT_EQ(text.find(kText), text.find(kText, pageBreak));
    EXPECT_NE(text.find(kText), std::string::npos);
}

// One picture a page, each with a black shape in it, in the frame placing
// gives it: wherever the page is drawn, the shape stays round (or square).
TEST_F(PageContentExportTest, APictureKeepsItsProportionsInEveryExportAndInPrint) {
    using testing_support::Shape;
    struct Picture {
        QSize size;
        Shape shape;
        int side;
        Rect frame;
    };
    // Each frame keeps its bitmap's aspect at a different scale: 300x200 at 1:1, 400x1200 at 0.8
    // (320x960), and 1200x800 at 0.64 (768x512).
    const Picture pictures[] = {
        {{300, 200}, Shape::Circle, 200, Rect(100, 100, 300, 200)},
        {{400, 1200}, Shape::Circle, 300, Rect(300, 0, 320, 960)},
        {{1200, 800}, Shape::Square, 300, Rect(0, 200, 768, 512)},
    };
    // One page per picture, and page i gets pictures[i].
    makeNotebook(3);
    for (std::size_t i = 0; i < std::size(pictures); ++i) {
        const auto& picture = pictures[i];
        const auto name = FilesUtils::storeImage(
            platform::Image(testing_support::pictureWithShape(picture.size, picture.shape, picture.side)));
        ASSERT_TRUE(name);
        auto element = std::make_shared<StoreElement>();
        element->setElementType(StoreElement::Picture);
        element->setElementFrame(picture.frame);
        element->setElementContent(*name);
        note->pages()[i]->addElement(element);
    }
    // The paper has nothing as dark as the shape: all of it is the shape.
    const auto expectShapes = [&](const std::vector<QImage>& pages, const std::string& what) {
        // Each page's dark bounding box must be more than 50 pixels wide and within one pixel of
        // square, so any stretching of the picture shows up as a width and height gap.
        ASSERT_EQ(pages.size(), std::size(pictures)) << what;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const QRect found = testing_support::darkBounds(pages[i], pages[i].rect());
            EXPECT_GT(found.width(), 50) << what << ", page " << i;
            EXPECT_LE(std::abs(found.width() - found.height()), 1)
                << what << ", page " << i << ": " << found.width() << " x " << found.height();
        }
    };
    // Prints an item to a PDF file, with a single listed printer, and returns the rasterised
    // pages. When present() shows a sheet, touching print there is what completes the job, and
    // completed must end true.
    const auto printed = [&](const std::shared_ptr<ShareItem>& item) {
        auto controller = PrintController::create();
        controller->setPrinters([] { return std::vector<std::string>{"Office"}; });
        const std::string path = tempFolder() + "/printed.pdf";
        controller->setOutputPdfPath(path);
        bool completed = false;
        controller->present(item, window, [&](bool done) { completed = done; });
        if (controller->sheet()) {
            controller->sheet()->printTouched();
        }
        EXPECT_TRUE(completed);
        return rasterise(path);
    };

    std::vector<QImage> pageImages, pagePdfs;
    // Each page is made current, then exported on its own as an image and as a PDF. The pages of
    // the PDFs are gathered in page order.
    for (const auto& page : note->pages()) {
        note->setCurrentPage(page);
        ASSERT_TRUE(renderer->preparePageForSharing(page));
        ASSERT_TRUE(recorder->items.back()->imageToShare());
        pageImages.push_back(recorder->items.back()->imageToShare()->qimage());
        ASSERT_TRUE(renderer->preparePageForSharingPDF(page));
        const auto pdf = rasterise(*recorder->items.back()->pdfToShare());
        pagePdfs.insert(pagePdfs.end(), pdf.begin(), pdf.end());
    }
    // Reset so the whole-notebook exports below start at the first page.
    note->setCurrentPage(note->pages().front());
    expectShapes(pageImages, "page image");
    expectShapes(pagePdfs, "page PDF");
    std::vector<QImage> printedImages;
    for (const auto& item : recorder->items) {
        // Only items that carry an image are printed, so the printed pages come from the per-page
        // image exports.
        if (item->imageToShare()) {
            const auto printedPages = printed(item);
            printedImages.insert(printedImages.end(), printedPages.begin(), printedPages.end());
        }
    }
    expectShapes(printedImages, "printed page image");

    renderer->prepareNoteForSharing(note);
    finishRun();
    auto archive = platform::ZipArchive::openFile(*recorder->items.back()->zipToShare());
    ASSERT_TRUE(archive);
    std::vector<QImage> jpegs;
    for (const auto& entry : archive->inflate().entries) {
        // An entry with no data, or data that does not decode as an image, yields a null Image and
        // is skipped. Only decodable entries are compared.
        if (const auto jpeg = entry.fileData ? platform::Image::fromData(*entry.fileData) : platform::Image();
            !jpeg.isNull()) {
            jpegs.push_back(jpeg.qimage());
        }
    }
    expectShapes(jpegs, "zip of JPEGs");
    // The zip item is printed as well. After that, the notebook PDF is exported and checked both
    // as a file and as printed.
    expectShapes(printed(recorder->items.back()), "printed zip");

    renderer->prepareNoteForSharingPDF(note);
    finishRun();
    expectShapes(rasterise(*recorder->items.back()->pdfToShare()), "notebook PDF");
    expectShapes(printed(recorder->items.back()), "printed PDF");
}

} // namespace
