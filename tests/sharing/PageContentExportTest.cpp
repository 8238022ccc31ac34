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
#include "tests/sharing/RendererTestSupport.h"
#include "tests/support/PdfTools.h"

using namespace scribora;
using platform::Rect;
using sharing_test::RendererTest;

namespace {

bool isPictureBlue(QRgb pixel) {
    return qBlue(pixel) > 200 && qRed(pixel) < 60 && qGreen(pixel) < 60;
}

class PageContentExportTest : public RendererTest {
protected:
    // A notebook whose first page holds a blue picture at (100, 600, 200, 150),
    // written to disk and read back.
    void makeStoredNotebook() {
        makeNotebook(2);
        platform::BitmapContext picture({200, 150}, 1.0);
        picture.fillRect({0, 0, 200, 150}, platform::Color::fromRGBA(0, 0, 1));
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
        NotesManager::sharedNotesManager().addNewNote(note);
        NotesManager::sharedNotesManager().storeNoteToDisk(note);
        settle();

        NotesManager::resetShared();
        auto& notes = NotesManager::sharedNotesManager();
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
    const auto text =
        testing_support::runPdfTool("pdftotext", {"-layout", QString::fromStdString(path), "-"});
    if (!text) {
        ADD_FAILURE() << "pdftotext failed on " << path;
        return {};
    }
    return *text;
}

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
    ASSERT_EQ(inflated.entries.size(), 3u);
    const auto first = platform::Image::fromData(*inflated.entries[1].fileData).qimage();
    const auto second = platform::Image::fromData(*inflated.entries[2].fileData).qimage();
    EXPECT_TRUE(isPictureBlue(first.pixel(kPictureX, kPictureY)));
    EXPECT_FALSE(isPictureBlue(second.pixel(kPictureX, kPictureY)));
    EXPECT_TRUE(hasTextRed(second.convertToFormat(QImage::Format_RGB32), Rect(100, 200, 500, 120)));
    EXPECT_FALSE(hasTextRed(first.convertToFormat(QImage::Format_RGB32), Rect(100, 200, 500, 120)));

    renderer->prepareNoteForSharingPDF(note);
    finishRun();
    ASSERT_EQ(recorder->items.size(), 2u);
    const auto pages = rasterise(*recorder->items[1]->pdfToShare());
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(isPictureBlue(pages[0].pixel(kPictureX, kPictureY)));
    EXPECT_FALSE(isPictureBlue(pages[1].pixel(kPictureX, kPictureY)));
    EXPECT_TRUE(hasTextRed(pages[1], Rect(100, 200, 500, 120)));
    // The text is text in the PDF, on the second page only.
    const std::string text = pdfText(*recorder->items[1]->pdfToShare());
    const auto pageBreak = text.find('\f');
    ASSERT_NE(pageBreak, std::string::npos);
    EXPECT_EQ(text.find(kText), text.find(kText, pageBreak));
    EXPECT_NE(text.find(kText), std::string::npos);
}

} // namespace
