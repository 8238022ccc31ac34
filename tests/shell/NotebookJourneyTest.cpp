// One trip through an open notebook, through the window as a user makes it:
// open "Ideas", draw, turn to a new page, draw, pinch into the page grid,
// drag page 2 before page 1, close; then the notebook is read back from disk.

#include "editor/PageView.h"
#include "editor/ToolsManager.h"
#include "model/FilesUtils.h"
#include "model/Note.h"
#include "model/NotesManager.h"
#include "model/StoreElement.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchSimulator.h"
#include "platform/ui/Window.h"
#include "shell/NoteCell.h"
#include "shell/PagesController.h"
#include "shell/PagesToolBar.h"
#include "tests/editor/ToolStateReset.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

using namespace scribora;
using namespace platform;

namespace {

// The library's close path, reduced to what reaches the disk.
struct Library {
    // Stores the note before clearing it, since currentNote would be null afterwards; closed lets
    // the test check that the home button reached here.
    void removePagesControllerSelector() {
        auto& manager = NotesManager::sharedNotesManager();
        manager.storeNoteToDisk(manager.currentNote());
        manager.setCurrentNote(nullptr);
        ++closed;
    }
    int closed = 0;
};

// Whether a painting file holds anything drawn (some alpha not zero).
bool paintingHasInk(const StoreElement& element) {
    // Checks bytes 3, 7, 11 and so on, taken as the alpha of 4-byte pixels; a painting with no
    // content path counts as having no ink.
    const auto path = element.contentFilePath();
    if (!path) {
        return false;
    }
    std::ifstream in(*path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    for (std::size_t i = 3; i < bytes.size(); i += 4) {
        if (bytes[i] != 0) {
            return true;
        }
    }
    return false;
}

std::shared_ptr<StoreElement> painting(const Page& page) {
    // Returns the page's first painting element, or null if it has none.
    for (const auto& element : page.elements()) {
        if (element->elementType() == StoreElement::Painting) {
            return element;
        }
    }
    return nullptr;
}

TEST(NotebookJourney, DrawTurnReorderCloseAndReadBack) {
    testing_support::TestEnvironment env;
    LogCapture logs;
    Folders::createAll();
    // At scale 1, window points equal pixels in the rendered frames.
    Screen::mainScreen().setScale(1.0);
    FilesUtils::createAllSubcategoriesForInApp();
    editor_test::resetToolState();
    ToolsManager::sharedToolsManager().setCurrentInterfaceOrientation(1);

    auto& manager = NotesManager::sharedNotesManager();
    // A fresh home is expected to hold exactly one notebook, titled "Ideas".
    ASSERT_EQ(manager.notes().size(), 1u);
    auto note = manager.notes().front();
    ASSERT_EQ(note->noteTitle().value_or(""), "Ideas");
    // The ID is kept because after the reload the note is a new object that can only be found by
    // its ID.
    const double noteID = note->noteID();
    manager.setCurrentNote(note);
    note->setCurrentPage(note->pages().front());

    auto window = Window::create(Rect(0, 0, 768, 1004));
    auto library = std::make_shared<Library>();
    auto bar = View::create<PagesToolBar>(Rect(0, 0, 768, 44));
    auto controller = View::create<PagesController>(Rect(0, 0, 768, 1004));
    controller->setFromRect(Rect(40, 120, 192, 240));
    controller->setPagesToolBar(bar);
    controller->setRemovePagesControllerSelector({library, &Library::removePagesControllerSelector});
    window->addSubview(controller);
    TouchSimulator fingers(window, [&](double s) { env.advance(s); });
    auto settle = [&] {
        // Waits for dispatched work and then runs timers until idle, so background drawing and
        // saves have finished before the next step.
        Dispatch::waitUntilIdle();
        env.runUntilIdle();
    };
    auto display = [&] {
        BitmapContext frame({768, 1004}, 1.0);
        // Rendering a frame makes the page draw what was stroked before it is read.
        window->renderFrame(frame);
        settle();
    };
    auto centre = [](const std::shared_ptr<View>& view) {
        return view->convertPointToView(view->bounds().center(), nullptr);
    };

    controller->show();
    env.advance(PagesController::kAnimationDuration);
    fingers.stroke({Point{100, 200}, Point{300, 220}, Point{500, 200}}, 4);
    display();
    const auto first = note->currentPage();

    // Turning right from the only page creates a second one and makes it current.
    fingers.tap(centre(controller->rightArrow()));
    env.advance(PagesController::kAnimationDuration);
    settle();
    ASSERT_EQ(note->pages().size(), 2u);
    const auto second = note->currentPage();
    fingers.stroke({Point{100, 600}, Point{300, 650}, Point{500, 600}}, 4);
    display();

    fingers.pinch(Point{384, 524}, 400, 120);
    env.advance(PagesController::kAnimationDuration);
    settle();
    // A null page view shows that the pinch left the single page for the page grid.
    ASSERT_EQ(controller->currentPageView(), nullptr);

    // Hold page 2 until the grid enters edit mode, then drag it onto page 1.
    auto grid = controller->tableView();
    const Point from = centre(grid->cellForPositionAtIndex(1));
    const Point to = centre(grid->cellForPositionAtIndex(0));
    fingers.longPress(from, 1.0);
    ASSERT_TRUE(grid->isEditing());
    const int finger = fingers.down(from);
    env.advance(0); // the lift waits for the next turn of the run loop
    // Ten steps along a straight line, so step 5 is halfway between the two cells.
    for (int i = 1; i <= 10; ++i) {
        fingers.move(finger, Point{from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10});
    }
    fingers.up(finger);
    env.advance(PagesController::kAnimationDuration);
    settle();
    // Page 2 now comes first, and page 1 follows it.
    ASSERT_EQ(note->pages(), (std::vector<std::shared_ptr<Page>>{second, first}));
    // Edit mode is left before going home, so the close starts from normal mode.
    manager.setEditNotesMode(false);

    fingers.tap(centre(bar->homeButton()));
    env.advance(PagesController::kAnimationDuration);
    settle();
    ASSERT_EQ(library->closed, 1);

    // Read back from disk.
    controller.reset();
    // The views are dropped and pending work settled before the reset, so every save reaches the
    // disk first.
    window.reset();
    settle();
    // Resetting makes the shared manager load the notes again from disk.
    NotesManager::resetShared();
    const auto& notes = NotesManager::sharedNotesManager().notes();
    const auto stored =
        std::find_if(notes.begin(), notes.end(), [&](const auto& n) { return n->noteID() == noteID; });
    ASSERT_NE(stored, notes.end());
    const auto& pages = (*stored)->pages();
    ASSERT_EQ(pages.size(), 2u);
    // Pages are matched by creation date, since the reloaded pages are new objects.
    EXPECT_EQ(pages[0]->createdDate(), second->createdDate());
    EXPECT_EQ(pages[1]->createdDate(), first->createdDate());
    for (const auto& page : pages) {
        auto element = painting(*page);
        ASSERT_TRUE(element);
        EXPECT_TRUE(paintingHasInk(*element));
    }
    NotesManager::resetShared();
    editor_test::resetToolState();
}

} // namespace
