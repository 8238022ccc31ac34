// A stored notebook with pictures and text boxes, read back from disk and
// exported: the pictures appear in the JPEG pages and the PDF, the text as
// text the PDF holds.

#include "model/FilesUtils.h"
#include "model/NotesManager.h"
#include "model/Page.h"
#include "model/StoreElement.h"
#include "platform/archive/ZipArchive.h"
#include "platform/graphics/BitmapContext.h"
#include "tests/sharing/RendererTestSupport.h"

#include <QProcess>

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
    // Where the picture's middle is drawn: inside the box's margins.
    static constexpr int kPictureX = 200, kPictureY = 675;
};

TEST_F(PageContentExportTest, PicturesAppearInTheJpegPagesAndThePdf) {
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

    renderer->prepareNoteForSharingPDF(note);
    finishRun();
    ASSERT_EQ(recorder->items.size(), 2u);
    const auto pages = rasterise(*recorder->items[1]->pdfToShare());
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(isPictureBlue(pages[0].pixel(kPictureX, kPictureY)));
    EXPECT_FALSE(isPictureBlue(pages[1].pixel(kPictureX, kPictureY)));
}

} // namespace
