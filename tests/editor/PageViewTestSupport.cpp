/*
 * Implements the page view fixture's helpers. The constructor puts the shared singletons (screen
 * scale, system version, tool manager, current note) into a known state and builds a window
 * holding a notebook view, a hidden grid and a touch simulator whose pauses advance the test
 * environment's clock. makePageView wires a page view to that grid and the current page before
 * attaching it, and settle drains the dispatch queue and then the environment's loop. stroke and
 * tap map page points into window points through onPage, using one fresh touch id per gesture.
 */
#include "tests/editor/PageViewTestSupport.h"

#include "model/FilesUtils.h"
#include "model/NotesManager.h"
#include "model/Page.h"
#include "model/StoreElement.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Folders.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"

namespace editor_test {

using namespace scribora;
using platform::Point;
using platform::Rect;

// Rows are stored bottom up, so a y measured from the top maps to row height - 1 - y. For example,
// with width 768 and height 960, the point (150, 100) reads row 859 at byte offset (859 * 768 +
// 150) * 4.
Rgba pixelAt(const std::vector<std::uint8_t>& data, int width, int height, int x, int y) {
    const std::size_t offset = (std::size_t(height - 1 - y) * std::size_t(width) + std::size_t(x)) * 4;
    return {data[offset], data[offset + 1], data[offset + 2], data[offset + 3]};
}

// Keeps the page's own order and gives an empty vector when no element has the type.
std::vector<std::shared_ptr<StoreElement>> elementsOfType(const Page& page, int type) {
    std::vector<std::shared_ptr<StoreElement>> found;
    for (const auto& element : page.elements()) {
        if (element->elementType() == type) {
            found.push_back(element);
        }
    }
    return found;
}

void selectTool(int tool, int colorIndex, int sizeIndex) {
    auto& tools = ToolsManager::sharedToolsManager();
    tools.setSelectedToolType(tool);
    tools.setToolColor(colorIndex);
    tools.setToolSize(sizeIndex);
}

// Scale 1.0 and system "17.0" are set before any view exists, so every test starts from them
// unless it changes them before makePageView.
PageViewTest::PageViewTest() {
    platform::Folders::createAll();
    platform::Screen::mainScreen().setScale(1.0);
    platform::Device::currentDevice().setSystemVersion("17.0");
    FilesUtils::createAllSubcategoriesForInApp();
    auto& tools = ToolsManager::sharedToolsManager();
    tools.setIsProcessing(false);
    tools.setCanEdit(true);
    selectTool(ToolTypePen, 7, 2); // red, 5 pixels wide

    note = std::make_shared<Note>();
    note->setBackgroundFile("01_Basic/02_Lined.png");
    NotesManager::sharedNotesManager().setCurrentNote(note);

    window = platform::Window::create(Rect(0, 0, 768, 1024));
    notebookView = platform::View::create(Rect(0, 0, 768, 1004));
    window->addSubview(notebookView);
    grid = platform::View::create(kPageFrame);
    // At alpha 0 the grid stays out of sight while still sitting in the notebook view as the page
    // view's table view.
    grid->setAlpha(0);
    notebookView->addSubview(grid);
    // The simulator waits by advancing env's clock rather than real time.
    fingers =
        std::make_unique<platform::TouchSimulator>(window, [this](double seconds) { env.advance(seconds); });
}

// Touches and views go first, and settle runs after them, so work queued by their teardown (such
// as a removed page view's commit) finishes before the shared note manager is reset.
PageViewTest::~PageViewTest() {
    fingers.reset();
    pageView.reset();
    notebookView.reset();
    window.reset();
    settle();
    NotesManager::resetShared();
    ToolsManager::sharedToolsManager().setCanEdit(true);
    platform::Screen::mainScreen().setScale(1.0);
}

// Grid, handler and page are all set before addSubview; settle then lets the work started by
// attaching finish.
std::shared_ptr<PageView> PageViewTest::makePageView() {
    pageView = PageView::create(kPageFrame);
    pageView->setTableView(grid);
    pageView->setGridViewSelector({gridTarget, &GridTarget::gridViewSelector});
    pageView->setPage(note->currentPage());
    notebookView->addSubview(pageView);
    settle();
    return pageView;
}

// The dispatch queue drains first, so completions it posts to the environment's loop run in the
// same call.
void PageViewTest::settle() {
    platform::Dispatch::waitUntilIdle();
    env.runUntilIdle();
}

void PageViewTest::display() {
    // The frame matches the window's 768 × 1024 at the current screen scale.
    platform::BitmapContext frame({768, 1024}, platform::Screen::mainScreen().scale());
    window->renderFrame(frame);
}

void PageViewTest::stroke(const std::vector<Point>& pagePoints) {
    // Ids count up from 100, so no two gestures share a touch id.
    const int id = nextTouch++;
    window->beginTouch(id, onPage(pagePoints.front()));
    for (std::size_t i = 1; i < pagePoints.size(); ++i) {
        window->moveTouch(id, onPage(pagePoints[i]));
    }
    // The finger lifts at the last point, so a one-point list begins and ends at the same spot.
    window->endTouch(id, onPage(pagePoints.back()));
}

void PageViewTest::tap(Point pagePoint) {
    const int id = nextTouch++;
    window->beginTouch(id, onPage(pagePoint));
    window->endTouch(id, onPage(pagePoint));
}

} // namespace editor_test
