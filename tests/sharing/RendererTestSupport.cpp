/*
 * Implements the renderer fixture and its helpers. The constructor prepares the folders, the
 * screen scale and a pen tool with a set colour and width. It then builds a window holding a host
 * view and routes the renderer's finished items to the recorder. makeNotebook builds a note with
 * the requested page count and can draw one stroke per page, using touches through a temporary
 * page view. finishRun and settle drive the mock clock and the dispatch queue so queued work
 * completes before a test checks its results. The destructor releases the views first, settles,
 * and then resets the shared managers.
 */
#include "tests/sharing/RendererTestSupport.h"

#include "editor/PageView.h"
#include "editor/ToolsManager.h"
#include "model/FilesUtils.h"
#include "model/NotesManager.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Folders.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "tests/support/PdfTools.h"

namespace sharing_test {

using namespace scribora;
using platform::Rect;

// Observes each given name on the default center. Every post appends its name to events_, so
// events() lists the posts of all the names in the order they arrived.
NotificationRecorder::NotificationRecorder(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        tokens_.push_back(platform::NotificationCenter::defaultCenter().addObserverForName(
            name,
            [this](const platform::Notification& notification) { events_.push_back(notification.name); }));
    }
}

// When readWholeFile returns no value, this gives an empty vector, so an absent file and an empty
// file look the same to callers.
std::vector<std::uint8_t> fileBytes(const std::string& path) {
    return platform::readWholeFile(path).value_or(std::vector<std::uint8_t>());
}

// Strokes are spaced 150 points apart, starting at 100: page 0 is at 100, page 1 at 250 and page 2
// at 400.
double strokeY(int pageIndex) {
    return 100 + 150 * pageIndex;
}

// Uses thresholds rather than an exact colour, so blurred JPEG pixels around the stroke still
// count. For example, (230, 40, 40) passes but (180, 40, 40) and (230, 100, 40) do not.
bool isPenRed(QRgb pixel) {
    return qRed(pixel) > 200 && qGreen(pixel) < 90 && qBlue(pixel) < 90;
}

RendererTest::RendererTest() {
    platform::Folders::createAll();
    // A scale of 1.0 makes the frame rendered in drawStroke one pixel per point.
    platform::Screen::mainScreen().setScale(1.0);
    platform::Device::currentDevice().setSystemVersion("17.0");
    FilesUtils::createAllSubcategoriesForInApp();
    auto& tools = ToolsManager::sharedToolsManager();
    // The tool manager is shared, so a processing flag left on by an earlier test is cleared here.
    tools.setIsProcessing(false);
    tools.setSelectedToolType(ToolTypePen);
    tools.setToolColor(7); // red
    tools.setToolSize(8);  // wide enough to sample in a JPEG

    window = platform::Window::create(Rect(0, 0, 768, 1024));
    // The host sits 20 points below the window's top, the same offset drawStroke adds when it
    // places its page view.
    host = platform::View::create(Rect(0, 20, 768, 1004));
    window->addSubview(host);
    renderer->setView(host);
    // Every item the renderer finishes is appended to the recorder's items.
    renderer->setFinishPreparing({recorder, &ItemRecorder::finishPreparing});
}

RendererTest::~RendererTest() {
    // The renderer and the views are released before settle, so anything their release posts runs
    // before the shared managers are reset.
    renderer.reset();
    host.reset();
    window.reset();
    settle();
    NotesManager::resetShared();
    auto& tools = ToolsManager::sharedToolsManager();
    tools.setIsProcessing(false);
    tools.setCanEdit(true);
    platform::Screen::mainScreen().setScale(1.0);
}

// Replaces any note an earlier call left in the fixture.
std::shared_ptr<Note> RendererTest::makeNotebook(int pages, bool withStrokes) {
    note = std::make_shared<Note>();
    note->setNoteTitle(std::string(kTitle));
    note->setBackgroundFile("01_Basic/02_Lined.png");
    // Pages are added only until the count reaches pages, so any pages a fresh Note already has
    // count toward the total.
    while (int(note->pages().size()) < pages) {
        note->createPage();
    }
    // The note is made current before any drawing, so the page views created in drawStroke work on
    // this note.
    NotesManager::sharedNotesManager().setCurrentNote(note);
    if (withStrokes) {
        for (int i = 0; i < pages; ++i) {
            note->setCurrentPage(note->pages()[i]);
            drawStroke(strokeY(i));
        }
    }
    // Drawing leaves the last page current, so the first page is made current again.
    note->setCurrentPage(note->pages().front());
    // As the sharing panel does around a run.
    ToolsManager::sharedToolsManager().setIsProcessing(true);
    return note;
}

void RendererTest::drawStroke(double y) {
    // The page view of the editor, below the bar; its surface commits the
    // drawing to the page when it goes away.
    const double top = 20 + PageView::kEditorBarHeight;
    // The page view spans the full width and is 960 points tall, starting just below the bar.
    auto pageView = PageView::create(Rect(0, top, 768, 960));
    window->addSubview(pageView);
    settle();
    // Each stroke takes a fresh touch id, so it cannot be joined to an earlier touch sequence.
    const int id = nextTouch_++;
    // Touches are in window coordinates, so top is added to the page-relative y. The stroke runs
    // from x 100 to x 600, with moves every 50 points.
    window->beginTouch(id, {100, top + y});
    for (double x = 150; x <= 600; x += 50) {
        window->moveTouch(id, {x, top + y});
    }
    window->endTouch(id, {600, top + y});
    // One frame is rendered so the view draws the finished stroke before it is taken away.
    platform::BitmapContext frame({768, 1024}, platform::Screen::mainScreen().scale());
    window->renderFrame(frame);
    settle();
    // Removing and releasing the view is what commits the drawing. The settle that follows lets
    // that commit finish.
    pageView->removeFromSuperview();
    pageView.reset();
    settle();
}

void RendererTest::finishRun() {
    // Each advance of the renderer's own step delay lets its next queued step fire, and the loop
    // stops once preparing ends.
    while (renderer->isPreparingNote()) {
        env.advance(ProcessingManager::kStepDelay);
    }
}

void RendererTest::settle() {
    platform::Dispatch::waitUntilIdle();
    env.runUntilIdle();
}

// An empty result adds a non-fatal failure that names the file, then still returns, so the
// caller's own checks report what is missing.
std::vector<QImage> RendererTest::rasterise(const std::string& pdfPath) {
    auto pages = testing_support::rasterisePdf(pdfPath);
    if (pages.empty()) {
        ADD_FAILURE() << "pdftoppm failed on " << pdfPath;
    }
    return pages;
}

std::string RendererTest::tempFolder() const {
    return FilesUtils::getTempFolder();
}

std::string RendererTest::pagesFolder() const {
    return FilesUtils::getTempImagesFolder();
}

} // namespace sharing_test
