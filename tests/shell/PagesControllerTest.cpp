/*
 * Drives PagesController, the notebook view that grows a page out of a library cell, turns pages
 * with arrows or swipes, pinches into a page grid, follows the keyboard and shrinks back into the
 * cell to close. Everything runs in a simulated window, where a TouchSimulator feeds gestures and
 * TestEnvironment::advance moves a single simulated clock that both gestures and animations use.
 * The fixture builds a notebook that shows three pages, wires the controller to a toolbar, a
 * library view and an Owner that records when it is told the view has closed. It also captures the
 * screen-block and pop-over notifications as strings, so that overlay timing can be checked step
 * by step. The typing tests open the view through the factory instead and then edit a text box on
 * the page.
 */
#include "shell/PagesController.h"

#include "editor/LeftScroll.h"
#include "editor/PageBox.h"
#include "editor/PageBoxLayer.h"
#include "editor/PageView.h"
#include "editor/PaintLayer.h"
#include "editor/TextBox.h"
#include "editor/TextBoxInstrumentsPanel.h"
#include "editor/TextLayer.h"
#include "editor/ToolsManager.h"
#include "editor/WristProtection.h"
#include "model/FilesUtils.h"
#include "model/Note.h"
#include "model/NotesManager.h"
#include "model/StoreElement.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ScreenBlock.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchSimulator.h"
#include "platform/ui/Window.h"
#include "shell/NoteCell.h"
#include "shell/PageImageCell.h"
#include "shell/PagesControllerHost.h"
#include "shell/PagesToolBar.h"
#include "tests/editor/ToolStateReset.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace scribora;
using namespace platform;

namespace {

// The library's side: what it is told when the notebook view has closed.
struct Owner {
    // Counts each close callback. While the controller is still alive, it also records whether the
    // current page's paint layer already had a content file, meaning its strokes were stored
    // before the owner was told.
    void removePagesControllerSelector() {
        ++removals;
        if (auto view = controller.lock(); view && view->currentPageView()) {
            committed = view->currentPageView()->paintLayer()->storeElement()->contentFileName().has_value();
        }
    }
    // A weak pointer, so the owner does not keep the controller alive. lock() gives null once the
    // controller is gone.
    std::weak_ptr<PagesController> controller;
    int removals = 0;
    bool committed = false;
};

class PagesControllerTest : public ::testing::Test {
protected:
    // The library cell the page grows from and shrinks back into. At 192 x 240 it is a quarter of
    // the 768 x 960 page.
    static inline const Rect kFromRect{40, 120, 192, 240};
    // The page's full-size frame, placed under the 44-point toolbar.
    static inline const Rect kPageFrame{0, 44, 768, 960};

    // Creates the folders and subcategories before the notebook names "01_Basic/02_Lined.png".
    // Scale 1 makes bitmap pixels equal view points, which the pixel checks rely on. Orientation 1
    // is portrait. Two createPage calls plus the first page give the "1/3" counter.
    PagesControllerTest() {
        Folders::createAll();
        Screen::mainScreen().setScale(1.0);
        FilesUtils::createAllSubcategoriesForInApp();
        editor_test::resetToolState();
        ToolsManager::sharedToolsManager().setCurrentInterfaceOrientation(1);
        note = std::make_shared<Note>();
        note->setBackgroundFile("01_Basic/02_Lined.png");
        note->setBackgroundThumbFile("01_Basic/02_Lined_thumb.png");
        note->createPage();
        note->createPage();
        note->setCurrentPage(note->pages().front());
        NotesManager::sharedNotesManager().setCurrentNote(note);

        window = Window::create(Rect(0, 0, 768, 1004));
        library = View::create(Rect(0, 44, 768, 960));
        window->addSubview(library);
        bar = View::create<PagesToolBar>(Rect(0, 0, 768, 44));
        // Each captured event is stored as the notification name, followed by its ScreenBlock
        // label when it has one, for example "BlockScreen Saving Notebook...".
        for (const char* name : {"BlockScreen", "UnblockScreen", "HidePopOver"}) {
            tokens.push_back(
                NotificationCenter::defaultCenter().addObserverForName(name, [this](const Notification& n) {
                    const std::string label = ScreenBlock::labelOf(n);
                    events.push_back(n.name + (label.empty() ? "" : " " + label));
                }));
        }
        // Gestures advance the same clock as the animations, so a tap's duration counts toward
        // running animations.
        fingers = std::make_unique<TouchSimulator>(window, [this](double s) { env.advance(s); });
    }

    // Releases the gesture driver, the controller and the window, then runs whatever work is still
    // queued. The shared notes manager and the tool state are reset last, so the next test starts
    // fresh.
    ~PagesControllerTest() override {
        fingers.reset();
        controller.reset();
        window.reset();
        settle();
        NotesManager::resetShared();
        editor_test::resetToolState();
    }

    // Opens without an opening overlay, so no UnblockScreen is expected.
    void open(const Rect& frame = Rect(0, 0, 768, 1004)) { open(ScreenBlock(), frame); }
    // All the wiring happens before the view joins the window. show() then starts the opening
    // animation from kFromRect.
    void open(ScreenBlock opening, const Rect& frame = Rect(0, 0, 768, 1004)) {
        controller = View::create<PagesController>(frame);
        controller->setOpeningBlock(opening);
        owner->controller = controller;
        controller->setFromRect(kFromRect);
        controller->setItemsToHide({library});
        controller->setPagesToolBar(bar);
        controller->setRemovePagesControllerSelector({owner, &Owner::removePagesControllerSelector});
        window->addSubview(controller);
        controller->show();
    }
    // Runs the whole opening and then clears the events, so a test sees only the events it caused.
    void openAndSettle() {
        open();
        env.advance(PagesController::kAnimationDuration);
        settle();
        events.clear();
    }
    // Drains the dispatch queues first and then the environment's timers, since either may queue
    // work for the other.
    void settle() {
        Dispatch::waitUntilIdle();
        env.runUntilIdle();
    }
    // Taps the view's centre in window coordinates, where a null target view means the window.
    void tapView(const std::shared_ptr<View>& view) {
        fingers->tap(view->convertPointToView(view->bounds().center(), nullptr));
    }
    // Where the screen shows a view now (its animations part way).
    static Rect shown(const View& view) {
        // Rebuilds the on-screen frame from the presentation centre and bounds. For example,
        // centre (136, 240) with bounds 192 x 240 gives Rect(40, 120, 192, 240), which is
        // kFromRect.
        const PresentationValues p = view.presentation();
        return Rect(p.center.x - p.bounds.width() / 2, p.center.y - p.bounds.height() / 2, p.bounds.width(),
                    p.bounds.height());
    }
    // The controller's counter text, "current/count".
    std::string counter() const { return controller->pagesLabel()->text(); }
    // The current page's index. It equals pages.size() when the current page is not in the list.
    int currentPosition() const {
        const auto& pages = note->pages();
        return int(std::find(pages.begin(), pages.end(), note->currentPage()) - pages.begin());
    }
    // A pinch that closes in at the page centre. Then the full animation and a settle, so the grid
    // is fully shown.
    void pinchToGrid() {
        fingers->pinch(kPageFrame.center(), 400, 120);
        env.advance(PagesController::kAnimationDuration);
        settle();
    }
    // Null when that position has no NoteCell made.
    std::shared_ptr<NoteCell> cell(int position) {
        return std::dynamic_pointer_cast<NoteCell>(controller->tableView()->cellForPositionAtIndex(position));
    }
    // One frame painted by the host (a stroke is handed over when shown).
    void display(const char* saveAs = nullptr) {
        // Renders a window-sized frame at scale 1. The picture is saved under /tmp only when
        // SCRIBORA_SHOTS is set.
        BitmapContext frame({768, 1004}, 1.0);
        window->renderFrame(frame);
        if (saveAs && std::getenv("SCRIBORA_SHOTS")) {
            frame.qimage().save(QString("/tmp/") + saveAs);
        }
    }
    // The frame is painted right after the stroke so the stroke gets handed over. settle() then
    // lets its snapshot be written.
    void drawStroke(const std::vector<Point>& points) {
        fingers->stroke(points, 4);
        display();
        settle();
    }

    testing_support::TestEnvironment env;
    LogCapture logs;
    std::shared_ptr<Note> note;
    std::shared_ptr<Window> window;
    std::shared_ptr<View> library;
    std::shared_ptr<PagesToolBar> bar;
    std::shared_ptr<PagesController> controller;
    // Created with the fixture, so it exists before any controller takes its close callback.
    std::shared_ptr<Owner> owner = std::make_shared<Owner>();
    std::unique_ptr<TouchSimulator> fingers;
    // Holds the observer registrations made in the constructor.
    std::vector<ObserverToken> tokens;
    std::vector<std::string> events;
};

TEST_F(PagesControllerTest, OpeningGrowsThePageOutOfTheCellAndRemovesTheOverlay) {
    // The owner's overlay over the opening: ended by the opening's end, not before.
    auto opening = ScreenBlock::begin("Opening Notebook...");
    events.clear();
    open(opening);
    // The page starts exactly on the cell, with the toolbar just above the screen.
    EXPECT_EQ(shown(*controller->currentPageView()), kFromRect);
    EXPECT_EQ(shown(*bar), Rect(0, -44, 768, 44));
    EXPECT_EQ(counter(), "1/3");
    EXPECT_TRUE(events.empty());

    // The overlay must end with the opening itself: nothing at 0.49 seconds, UnblockScreen at 0.5
    // seconds.
    env.advance(0.49);
    EXPECT_TRUE(events.empty());
    env.advance(0.01);
    EXPECT_EQ(events, std::vector<std::string>{"UnblockScreen"});
    EXPECT_EQ(shown(*controller->currentPageView()), kPageFrame);
    EXPECT_EQ(controller->currentPageView()->frame(), kPageFrame);
    EXPECT_EQ(bar->frame(), Rect(0, 0, 768, 44));
    // The views passed to setItemsToHide are faded out once the page is fully shown.
    EXPECT_EQ(library->alpha(), 0);
    for (const auto& control :
         std::vector<std::shared_ptr<View>>{controller->rightArrow(), controller->leftArrow(),
                                            controller->pagesLabel(), controller->wristProtection()}) {
        EXPECT_EQ(control->alpha(), 1);
    }
    // Portrait: the side scroller stays out of the way.
    EXPECT_EQ(controller->leftScroll()->alpha(), 0);
    EXPECT_FALSE(controller->leftScroll()->isUserInteractionEnabled());
    display("notebook-open.png");
}

TEST_F(PagesControllerTest, LaysOutItsControlsForEitherOrientation) {
    struct Case {
        Rect frame;
        int columns;
        double pageX;
    };
    // Portrait is 768 wide, so the page sits at x 0 and the grid fits 768 / 256 = 3 columns.
    // Landscape is 1024 wide, so the page is centred at (1024 - 768) / 2 = 128 and the grid fits 4
    // columns.
    for (const Case& c : {Case{Rect(0, 0, 768, 1004), 3, 0}, Case{Rect(0, 0, 1024, 748), 4, 128}}) {
        SCOPED_TRACE(c.columns);
        open(c.frame);
        const double w = c.frame.width();
        const double h = c.frame.height();
        EXPECT_EQ(controller->currentPageFrame(), Rect(c.pageX, 44, 768, 960));
        EXPECT_EQ(controller->tableView()->frame(), Rect(0, 44, w, h - 44));
        EXPECT_EQ(controller->tableView()->minimumColumnWidth(), 256);
        EXPECT_EQ(controller->tableView()->numberOfColumns(), c.columns);
        EXPECT_EQ(controller->tableView()->rowHeight(), 332);
        EXPECT_EQ(controller->rightArrow()->center(), (Point{w - 30, h - 30}));
        EXPECT_EQ(controller->leftArrow()->center(), (Point{30, h - 30}));
        // A 150 x 37 label centred on h - 28. In portrait that is y = 1004 - 28 - 18.5 = 957.5.
        EXPECT_EQ(controller->pagesLabel()->frame(), Rect(w / 2 - 75, h - 28 - 18.5, 150, 37));
        // Its text stays readable above the palm guard's handle, centred below it.
        const auto& label = controller->pagesLabel();
        // The text's bottom, its vertical middle plus half a line, must stay above the palm
        // guard's tracker.
        const double textBottom = label->frame().midY() + label->font().lineHeight() / 2;
        EXPECT_LE(textBottom, h - WristProtection::getTrackerHeight());
        EXPECT_EQ(controller->leftScroll()->frame(), Rect(w - 30, 57, 30, h));
        // Each case removes its controller and settles, because open() makes a new controller
        // every time.
        controller->removeFromSuperview();
        controller.reset();
        settle();
    }
    // Turning the view resizes the grid's columns with it.
    open();
    // Resizing a live view relayouts the page and the grid columns without any rotation calls.
    controller->setFrame(Rect(0, 0, 1024, 748));
    controller->layoutIfNeeded();
    EXPECT_EQ(controller->currentPageFrame().minX(), 128);
    EXPECT_EQ(controller->tableView()->numberOfColumns(), 4);
}

TEST_F(PagesControllerTest, ArrowsTurnPagesWithTheCounterAndAppendAPageAtTheEnd) {
    openAndSettle();
    auto first = controller->currentPageView();
    tapView(controller->rightArrow());
    EXPECT_EQ(counter(), "2/3");
    // The counter changes as soon as the tap lands, before the slide has finished.
    EXPECT_TRUE(controller->isSliding());
    // The view takes no touches while it slides: a second tap is lost.
    tapView(controller->rightArrow());
    env.advance(PagesController::kAnimationDuration);
    settle();
    // Only one page was turned, because the second tap came during the slide.
    EXPECT_EQ(currentPosition(), 1);
    EXPECT_NE(controller->currentPageView(), first);
    EXPECT_EQ(controller->currentPageView()->frame(), kPageFrame);
    // The outgoing page view leaves the hierarchy once the slide is over.
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_TRUE(note->pages()[0]->getPageImage().has_value()); // the old page's thumbnail

    tapView(controller->leftArrow());
    env.advance(PagesController::kAnimationDuration);
    EXPECT_EQ(counter(), "1/3");
    tapView(controller->leftArrow()); // nothing before the first page
    EXPECT_FALSE(controller->isSliding());

    // On the last page, not clear, a new page is appended and the grid reloaded.
    note->setCurrentPage(note->pages()[2]);
    // The last page is marked not clear, so the right arrow appends a page instead of doing
    // nothing.
    note->pages()[2]->setClearPage(false);
    tapView(controller->rightArrow());
    // The counter and the grid show the new page at once. The new page's view arrives after the
    // slide.
    EXPECT_EQ(counter(), "4/4");
    EXPECT_EQ(controller->tableView()->numberOfPositions(), 4);
    env.advance(PagesController::kAnimationDuration);
    EXPECT_EQ(controller->currentPageView()->page(), note->pages()[3]);
}

TEST_F(PagesControllerTest, ASwipeTurnsThePageAndThePageSlidesInFromTheRight) {
    openAndSettle();
    // A leftward pan of 150 turns to the next page.
    fingers->pan({Point{300, 500}, Point{400, 500}}, Point{-150, 0});
    ASSERT_TRUE(controller->isSliding());
    EXPECT_EQ(counter(), "2/3");
    const auto& subviews = controller->subviews();
    std::shared_ptr<PageView> incoming;
    for (const auto& view : subviews) {
        if (auto page = std::dynamic_pointer_cast<PageView>(view);
            page && page != controller->currentPageView()) {
            incoming = page;
        }
    }
    ASSERT_TRUE(incoming);
    // The incoming page starts a screen's width away to the right. Its centre is at 1024 + 768 /
    // 2, so its left edge is at 1024.
    EXPECT_EQ(incoming->presentation().center.x, 1024 + 384);
    env.advance(PagesController::kAnimationDuration);
    EXPECT_EQ(controller->currentPageView(), incoming);
}

TEST_F(PagesControllerTest, TurningIsRefusedWhileASnapshotIsPending) {
    openAndSettle();
    auto surface = controller->currentPageView()->paintLayer();
    // One queued snapshot, announced with the disable notification, turns the arrows off.
    surface->setQueueCount(1);
    NotificationCenter::defaultCenter().postNotificationName(PaintLayer::kDisableTurnButtonsNotification);
    EXPECT_FALSE(controller->rightArrow()->isEnabled());
    tapView(controller->rightArrow());
    controller->rightArrowButtonTouchSelector(); // a tap that came before the event
    // Neither the tap nor the direct call turned the page.
    EXPECT_EQ(currentPosition(), 0);
    EXPECT_FALSE(controller->isSliding());

    // The enable notification, sent once the queue is empty, lets the arrows turn pages again.
    surface->setQueueCount(0);
    NotificationCenter::defaultCenter().postNotificationName(PaintLayer::kEnableTurnButtonsNotification);
    tapView(controller->rightArrow());
    EXPECT_EQ(currentPosition(), 1);
}

TEST_F(PagesControllerTest, PinchingSmallShowsTheGridWhereAPageIsChosen) {
    openAndSettle();
    pinchToGrid();
    // The grid replaces the page view completely, and the palm guard is taken off the view.
    EXPECT_EQ(controller->currentPageView(), nullptr);
    EXPECT_EQ(controller->tableView()->alpha(), 1);
    EXPECT_EQ(bar->state(), PagesToolBar::StatePageGrid);
    EXPECT_EQ(controller->wristProtection()->superview(), nullptr);
    ASSERT_TRUE(cell(0));
    EXPECT_EQ(cell(0)->alpha(), 1);
    // Entering the grid stores a thumbnail for the page that was shown.
    EXPECT_TRUE(note->pages()[0]->getPageImage().has_value());
    // Every cell shows the notebook's paper, read from its file once.
    const Image& paper = cell(0)->paperImageView()->image();
    ASSERT_FALSE(paper.isNull());
    // Equal cache keys mean both cells share one decoded image.
    EXPECT_EQ(cell(2)->paperImageView()->image().qimage().cacheKey(), paper.qimage().cacheKey());
    env.advance(PagesToolBar::kMarkFadeDuration); // the bar's title fully in
    display("notebook-grid.png");

    tapView(cell(2));
    // Tapping a cell puts up the "Opening Page..." overlay at once and returns the bar to its
    // editor state.
    EXPECT_EQ(events, std::vector<std::string>{"BlockScreen Opening Page..."});
    EXPECT_EQ(bar->state(), PagesToolBar::StateEditor);
    // After the overlay pause the chosen page's view exists. After one more animation it is
    // full-size and the overlay ends.
    env.advance(PagesController::kOverlayPause);
    ASSERT_TRUE(controller->currentPageView());
    EXPECT_EQ(counter(), "3/3");
    EXPECT_EQ(controller->currentPageView()->page(), note->pages()[2]);
    env.advance(PagesController::kAnimationDuration);
    EXPECT_EQ(controller->currentPageView()->frame(), kPageFrame);
    EXPECT_EQ(events.back(), "UnblockScreen");
    EXPECT_EQ(controller->wristProtection()->superview(), controller);
}

TEST_F(PagesControllerTest, ThePageShrinksIntoItsCellEvenWhenTheCellIsOffScreen) {
    // Twelve more pages make fifteen, so the last page's cell starts outside the visible grid.
    for (int i = 0; i < 12; ++i) {
        note->createPage();
    }
    note->setCurrentPage(note->pages().front());
    openAndSettle();
    for (int i = 0; i < 14; ++i) {
        note->moveToNextPage();
        env.advance(PagesController::kAnimationDuration);
    }
    ASSERT_EQ(counter(), "15/15");
    auto pageView = controller->currentPageView();
    fingers->pinch(kPageFrame.center(), 400, 120);
    // The grid scrolled to the page's cell, so the page has somewhere to go.
    auto target = cell(14);
    ASSERT_TRUE(target);
    // frame() already holds the shrink animation's target, so it can be checked before time
    // advances.
    EXPECT_EQ(pageView->frame(), PageImageCell::getActualFrameForCell(*target, *controller->tableView()));
    EXPECT_EQ(pageView->frame().size, PageView::kThumbnailSize);
}

TEST_F(PagesControllerTest, AReusedCellKeepsTheImagesOfItsNewPage) {
    openAndSettle();
    // Page 0 gets a flat grey image, so a stale image would show in the cell.
    note->pages()[0]->setPageImage(
        Image::fromRawRGBA(std::vector<std::uint8_t>(192 * 240 * 4, 200), 192, 240));
    auto grid = controller->tableView();
    auto made = std::dynamic_pointer_cast<NoteCell>(controller->cellForPositionAtIndex(*grid, 0));
    // The cell is handed to page 1 before page 0's images could arrive. After settling, page 0's
    // image must not land in it, and page 1 has none.
    made->setUserData(note->pages()[1]); // reused before page 1's images arrived
    settle();
    EXPECT_TRUE(made->pageImageView()->image().isNull());
}

TEST_F(PagesControllerTest, TheGridReordersAndDeletesPages) {
    openAndSettle();
    pinchToGrid();
    const auto pages = note->pages();
    // Moving position 0 to 2 reorders the pages to [1, 2, 0], and the same page object stays
    // current.
    controller->movePositionAtIndex(*controller->tableView(), 0, 2);
    EXPECT_EQ(note->pages(), (std::vector<std::shared_ptr<Page>>{pages[1], pages[2], pages[0]}));
    EXPECT_EQ(note->currentPage(), pages[0]);

    // Removing a page through the notebook updates the grid but keeps the view open.
    note->removePage(pages[1]);
    EXPECT_EQ(controller->tableView()->numberOfPositions(), 2);
    EXPECT_EQ(owner->removals, 0);
    note->removePage(pages[2]);
    note->removePage(pages[0]);
    // The last page gone: the notebook closes, without a thumbnail to store.
    env.advance(PagesController::kAnimationDuration);
    EXPECT_EQ(owner->removals, 1);
    // Closing because the last page is gone puts up no overlay.
    EXPECT_TRUE(events.empty());
}

TEST_F(PagesControllerTest, ClosingFromTheEditorStoresThePageBeforeTheOwnerSaves) {
    openAndSettle();
    drawStroke({Point{200, 300}, Point{300, 320}, Point{400, 300}});
    tapView(bar->homeButton());
    // Touches are refused from the moment home is tapped.
    EXPECT_FALSE(controller->isUserInteractionEnabled());
    env.advance(0.49);
    EXPECT_TRUE(events.empty());
    // The "Saving Notebook..." overlay appears when the shrink ends at 0.5 seconds, with the page
    // back on its cell and the library visible again.
    env.advance(0.01);
    EXPECT_EQ(events, std::vector<std::string>{"BlockScreen Saving Notebook..."});
    EXPECT_EQ(controller->currentPageView()->frame(), kFromRect);
    EXPECT_EQ(bar->frame(), Rect(0, -44, 768, 44));
    EXPECT_EQ(library->alpha(), 1);
    EXPECT_EQ(owner->removals, 0);
    // The owner is told only after the overlay pause, and by then the page's strokes are stored.
    env.advance(PagesController::kOverlayPause);
    EXPECT_EQ(owner->removals, 1);
    EXPECT_TRUE(owner->committed);
    EXPECT_TRUE(note->pages()[0]->getPageImage().has_value());
}

// The page grows out of its 192 x 240 cell and shrinks back into it; a
// picture exactly that high has no room above or below it there.
TEST_F(PagesControllerTest, PicturesStayWhereTheyWerePlacedThroughOpeningAndClosing) {
    BitmapContext blue({320, 240}, 1.0);
    blue.fillRect(Rect(0, 0, 320, 240), Color::fromRGBA(0, 0, 1));
    // Stores the image and returns its file name, or nothing on failure.
    const auto file = FilesUtils::storeImage(blue.image());
    ASSERT_TRUE(file);
    // The first picture spans y 622 to 862 on the 960-high page, low down. The second spans y 40
    // to 280.
    const Rect placed[] = {Rect(224, 622, 320, 240), Rect(400, 40, 320, 240)};
    for (const Rect& frame : placed) {
        auto element = std::make_shared<StoreElement>();
        element->setElementType(StoreElement::Picture);
        element->setElementFrame(frame);
        element->setElementContent(*file);
        note->pages()[0]->addElement(element);
    }
    // Reads the picture boxes' frames from the page's images layer. The list is empty if that
    // layer is not a PageBoxLayer.
    const auto boxFrames = [&] {
        auto layer = std::dynamic_pointer_cast<PageBoxLayer>(controller->currentPageView()->imagesLayer());
        std::vector<std::string> frames;
        for (const auto& box : layer ? layer->boxes() : std::vector<std::shared_ptr<PageBox>>()) {
            frames.push_back(stringFromRect(box->frame()));
        }
        return frames;
    };
    const std::vector<std::string> placedFrames{stringFromRect(placed[0]), stringFromRect(placed[1])};
    openAndSettle();
    EXPECT_EQ(boxFrames(), placedFrames);

    tapView(bar->homeButton());
    // Runs the whole close, the shrink and then the overlay pause.
    env.advance(PagesController::kAnimationDuration + PagesController::kOverlayPause);
    ASSERT_EQ(owner->removals, 1);
    // The thumbnail (a quarter of the page) shows the low picture low.
    const auto thumbnail = note->pages()[0]->getPageImage();
    ASSERT_TRUE(thumbnail);
    const QImage pixels = thumbnail->qimage();
    // At a quarter scale the low picture covers x 56 to 136 and y 155.5 to 215.5, so (96, 185) is
    // blue. (96, 120) lies between the two pictures, so it is not blue.
    EXPECT_EQ(pixels.pixelColor(96, 185).blue(), 255);
    EXPECT_NE(pixels.pixelColor(96, 120).blue(), 255);
    std::vector<std::string> stored;
    for (const auto& element : note->pages()[0]->elements()) {
        if (element->elementType() == StoreElement::Picture) {
            stored.push_back(stringFromRect(element->elementFrame()));
        }
    }
    EXPECT_EQ(stored, placedFrames);
}

TEST_F(PagesControllerTest, ClosingWaitsForSnapshotsStillBeingWritten) {
    openAndSettle();
    drawStroke({Point{200, 300}, Point{300, 320}});
    auto surface = controller->currentPageView()->paintLayer();
    // Closes directly, without the home button.
    controller->hide();
    env.advance(PagesController::kAnimationDuration);
    surface->setQueueCount(1); // a stroke's snapshot still on its way
    env.advance(PagesController::kOverlayPause);
    // The owner is not told while a snapshot is still queued.
    EXPECT_EQ(owner->removals, 0);

    surface->setQueueCount(0);
    // The enable notification, sent after the queue drains, lets the waiting close finish.
    NotificationCenter::defaultCenter().postNotificationName(PaintLayer::kEnableTurnButtonsNotification);
    env.runUntilIdle();
    EXPECT_EQ(owner->removals, 1);
    EXPECT_TRUE(owner->committed);
}

TEST_F(PagesControllerTest, QuittingCommitsEvenTheStrokeWhoseSnapshotIsOnItsWay) {
    openAndSettle();
    fingers->stroke({Point{200, 300}, Point{300, 320}}, 4);
    display(); // handed over: its snapshot is queued, not yet written
    auto surface = controller->currentPageView()->paintLayer();
    ASSERT_GT(surface->queueCount(), 0);
    // Quitting writes the queued snapshot at once: the queue empties, the layer has its file and
    // the page gets a thumbnail.
    controller->commitForQuit();
    EXPECT_EQ(surface->queueCount(), 0);
    EXPECT_TRUE(surface->storeElement()->contentFileName().has_value());
    EXPECT_TRUE(note->pages()[0]->getPageImage().has_value());
}

TEST_F(PagesControllerTest, QuittingBeforeTheStrokesFrameCommitsItToo) {
    openAndSettle();
    // Lifted, but no frame drawn since: the stroke still waits in the overlay.
    fingers->stroke({Point{200, 300}, Point{300, 320}}, 4);
    auto surface = controller->currentPageView()->paintLayer();
    controller->commitForQuit();
    EXPECT_EQ(surface->queueCount(), 0);
    EXPECT_TRUE(surface->storeElement()->contentFileName().has_value());
    // Committing the pending stroke also marks the page as not clear.
    EXPECT_FALSE(note->pages()[0]->clearPage());
}

TEST_F(PagesControllerTest, ClosingFromTheGridFliesTheThumbnailsBackAndTakesNoTaps) {
    openAndSettle();
    pinchToGrid();
    events.clear();
    // Kept as the first page's thumbnail while the grid is shown.
    auto firstPageThumbnail = note->pages()[0]->getPageImage();
    tapView(bar->homeButton());
    // Home from the grid hides the cells at once, as their thumbnails fly back.
    EXPECT_EQ(cell(0)->alpha(), 0);
    // A tap on a page while the notebook is being put away opens nothing.
    tapView(cell(1));
    env.advance(PagesController::kAnimationDuration);
    EXPECT_EQ(owner->removals, 1);
    EXPECT_TRUE(events.empty()); // no overlay, no page opened
    EXPECT_EQ(controller->currentPageView(), nullptr);
    EXPECT_EQ(controller->wristProtection()->superview(), nullptr);
}

TEST_F(PagesControllerTest, TheKeyboardMovesTheViewByTheBarHeight) {
    openAndSettle();
    // A 264-high keyboard whose starting frame lies below the screen.
    NotificationDictionary info{
        {Keyboard::kFrameBeginUserInfoKey, NotificationObject::fromValue(Rect(0, 1024, 768, 264))}};
    NotificationCenter::defaultCenter().postNotificationName(Keyboard::kWillShowNotification, info);
    // The shown keyboard's height is recorded in the tools manager.
    EXPECT_EQ(ToolsManager::sharedToolsManager().keyboardHeight(), 264);
    env.advance(PagesController::kAnimationDuration);
    // While the keyboard is up, the view moves up by the bar's 44 points.
    EXPECT_EQ(controller->frame(), Rect(0, -44, 768, 1004));

    NotificationCenter::defaultCenter().postNotificationName(Keyboard::kWillHideNotification, info);
    // Hiding the keyboard posts HidePopOver and resets the height, and the view and the bar return
    // to their places.
    EXPECT_EQ(events, std::vector<std::string>{"HidePopOver"});
    EXPECT_EQ(ToolsManager::sharedToolsManager().keyboardHeight(), 0);
    env.advance(PagesController::kAnimationDuration);
    EXPECT_EQ(controller->frame(), Rect(0, 0, 768, 1004));
    EXPECT_EQ(bar->frame(), Rect(0, 0, 768, 44));
}

// The notebook opened as the library opens it (so the cursor reading is the
// app's own), with a text box at (100, 300) of the page being edited.
class PagesControllerTypingTest : public PagesControllerTest {
protected:
    // Opens through the factory as the library does, with an overlay callback that does nothing.
    // Then it selects the text tool and taps window point (100, 344), which is page point (100,
    // 300) since the page starts at y 44. The box is kept only if exactly one was made.
    PagesControllerTypingTest() {
        auto opened = makePagesControllerFactory()(
            NotebookViewRequest{note, Rect(0, 0, 768, 1004), kFromRect, {library}, [](ScreenBlock) {}});
        controller = std::dynamic_pointer_cast<PagesController>(opened->view());
        window->addSubview(controller);
        opened->show();
        env.advance(PagesController::kAnimationDuration);
        settle();
        ToolsManager::sharedToolsManager().setSelectedToolType(ToolTypeText);
        env.advance(PagesController::kAnimationDuration);
        fingers->tap(Point{100, 44 + 300});
        pageView = controller->currentPageView();
        auto layer = std::static_pointer_cast<TextLayer>(pageView->textLayer());
        if (layer->boxes().size() == 1) {
            box = std::static_pointer_cast<TextBox>(layer->boxes()[0]);
        }
    }
    // The cursor line's height in the notebook view.
    double cursorLine() const {
        // Adds the box's top, the cursor's offset in the box and the page's top in the view.
        return box->frame().minY() + box->cursorHeightPosition() + pageView->frame().minY();
    }
    std::shared_ptr<PageView> pageView;
    std::shared_ptr<TextBox> box;
};

TEST_F(PagesControllerTypingTest, TypingDownABoxKeepsItsCursorAboveTheKeyboardUntilTheKeyboardHides) {
    ASSERT_TRUE(box && box->isEditing());
    // Our keys with the text bar: 264 + 39, one of the heights the view follows.
    EXPECT_EQ(ToolsManager::sharedToolsManager().keyboardHeight(), 303);

    auto keyboardTop = window->keyboard()->frameInWindow().minY();
    auto cursorOnScreen = [&] {
        return box->convertPointToView(Point{0, box->topLeftMargin() + box->cursorHeightPosition()}, nullptr)
            .y;
    };
    // With K = 303 + 63 the line comes to (1004 - K) / 2 = 319, as long as
    // the page stays between its rest centre 524 and L = 221.
    for (const char* line : {"first", "\nsecond", "\nthird"}) {
        SCOPED_TRACE(line);
        window->dispatchText(line);
        env.advance(PagesController::kAnimationDuration);
        EXPECT_GT(box->cursorHeightPosition(), 0);
        EXPECT_DOUBLE_EQ(cursorLine(), 319);
        EXPECT_LT(cursorOnScreen(), keyboardTop);
    }
    EXPECT_EQ(controller->frame(), Rect(0, -44, 768, 1004)); // the editor bar is off screen
    // Three typed lines give the height of one line.
    const double lineHeight = box->cursorHeightPosition() / 3;
    EXPECT_GT(lineHeight, 10);

    // Far down the box the page stops at L: its bottom may not leave the keyboard's top.
    for (int i = 0; i < 20; ++i) {
        window->dispatchText("\nmore");
    }
    env.advance(PagesController::kAnimationDuration);
    // The page stops at centre 221, where its bottom is at 221 + 480 = 701 = 1004 - 303.
    EXPECT_DOUBLE_EQ(pageView->center().y, 221);
    EXPECT_LT(cursorLine(), 319 + 20 * lineHeight);
    EXPECT_GT(cursorLine(), 319);
    EXPECT_LT(cursorOnScreen(), keyboardTop);

    // Back to the text's start: the page comes down to put it at 319 again.
    box->textView()->setSelectedRange({0, 0});
    env.advance(PagesController::kAnimationDuration);
    EXPECT_EQ(box->cursorHeightPosition(), 0);
    // With the cursor back at 0, the box's top at page y 300 has to come to 319, so the centre is
    // 319 + 480 - 300 = 499.
    EXPECT_DOUBLE_EQ(pageView->center().y, 799 - 300);

    // The panel's done button ends editing and hides the keyboard, and everything returns to its
    // resting frame.
    tapView(box->getInstrumentPanel()->doneButton());
    EXPECT_FALSE(window->keyboard()->isVisible());
    env.advance(PagesController::kAnimationDuration);
    EXPECT_EQ(pageView->frame(), kPageFrame);
    EXPECT_EQ(controller->frame(), Rect(0, 0, 768, 1004));
    EXPECT_EQ(controller->pagesToolBar()->frame(), Rect(0, 0, 768, 44));
}

TEST_F(PagesControllerTypingTest, RotatingWhileTypingKeepsTheEditAndFollowsTheLandscapeKeyboard) {
    ASSERT_TRUE(box && box->isEditing());
    window->dispatchText("first\nsecond");
    env.advance(PagesController::kAnimationDuration);

    // What the root controller does around a rotation; our keyboard goes
    // down with it and comes up again in the landscape shape.
    ToolsManager::sharedToolsManager().setCurrentInterfaceOrientation(3);
    // Replays the rotation in the order the root controller uses: the will-change notification,
    // willRotateToFrame, the window turning during 0.3 seconds, the did-change notification, then
    // didRotate.
    NotificationCenter::defaultCenter().postNotificationName(TextBox::kOrientationWillChangeNotification);
    controller->willRotateToFrame(Rect(0, 0, 1004, 768), 0.3);
    window->setInterfaceOrientation(InterfaceOrientation::LandscapeLeft);
    env.advance(0.3);
    NotificationCenter::defaultCenter().postNotificationName(TextBox::kOrientationDidChangeNotification);
    controller->didRotateFromInterfaceOrientation(1);
    env.advance(PagesController::kAnimationDuration);

    EXPECT_TRUE(box->isEditing());
    EXPECT_TRUE(window->keyboard()->isVisible());
    // The landscape keys are 352 high, plus 39 for the text bar.
    EXPECT_EQ(ToolsManager::sharedToolsManager().keyboardHeight(), 352 + 39);
    EXPECT_EQ(controller->bounds().height(), 768);
    // K = 391 + 63: the line comes to (768 - K) / 2.
    EXPECT_DOUBLE_EQ(cursorLine(), (768 - 454) / 2.0);
    EXPECT_LT(
        box->convertPointToView(Point{0, box->topLeftMargin() + box->cursorHeightPosition()}, nullptr).y,
        window->keyboard()->frameInWindow().minY());
}

TEST_F(PagesControllerTest, ThePalmGuardFollowsTheDrawingTools) {
    openAndSettle();
    auto& tools = ToolsManager::sharedToolsManager();
    struct Case {
        int tool;
        bool shown;
    };
    // Among these tools, only pen, eraser and marker show the palm guard. The others fade it out
    // and remove it.
    for (const Case& c :
         {Case{ToolTypeText, false}, Case{ToolTypePen, true}, Case{ToolTypeSelect, false},
          Case{ToolTypeEraser, true}, Case{ToolTypePencil, false}, Case{ToolTypeMarker, true}}) {
        SCOPED_TRACE(c.tool);
        tools.setSelectedToolType(c.tool);
        env.advance(PagesController::kAnimationDuration);
        EXPECT_EQ(controller->wristProtection()->alpha(), c.shown ? 1 : 0);
        EXPECT_EQ(controller->wristProtection()->superview() != nullptr, c.shown);
    }
}

// A tall picture placed low is kept on the page, its resize corner under
// the right arrow: a drag from the corner resizes it and turns no page.
TEST_F(PagesControllerTest, ThePictureCornerUnderTheRightArrowStillResizes) {
    openAndSettle();
    BitmapContext tall({300, 600}, 1.0);
    tall.fillRect(Rect(0, 0, 300, 600), Color::fromRGBA(0, 0, 1));
    const auto file = FilesUtils::storeImage(tall.image());
    ASSERT_TRUE(file);
    auto& tools = ToolsManager::sharedToolsManager();
    tools.setSelectedToolType(ToolTypeImage);
    tools.setImageToAdd(tall.image());
    tools.setImageFileToAdd(*file);
    // A 300 x 600 picture centred at (600, 900) would span y 600 to 1200, past the page's bottom
    // at 1004, so it is moved up to 404 to 1004.
    fingers->tap(Point{600, 900});
    env.advance(0.3);
    settle();
    auto layer = std::dynamic_pointer_cast<PageBoxLayer>(controller->currentPageView()->imagesLayer());
    ASSERT_TRUE(layer && layer->boxes().size() == 1u);
    auto box = layer->boxes()[0];
    ASSERT_TRUE(box->isFocuseEnabled());
    const Rect placed = box->convertRectToView(box->bounds(), nullptr);
    EXPECT_EQ(placed, Rect(450, 404, 300, 600)) << "kept on the page, at its bottom";

    // Inside the arrow, above the lowered palm guard, in the box's resize zone.
    const Rect arrow =
        controller->rightArrow()->convertRectToView(controller->rightArrow()->bounds(), nullptr);
    // Ten points inside the arrow's left edge and 4 points above the lower of the arrow's bottom
    // and the palm guard's top.
    const Point corner{arrow.minX() + 10,
                       std::min(arrow.maxY(), controller->wristProtection()->frame().minY()) - 4};
    ASSERT_TRUE(arrow.contains(corner));
    ASSERT_TRUE(box->isInResizeZone(box->convertPointFromView(corner, nullptr)));
    const std::size_t pages = note->pages().size();
    // A 100-point drag to the left shrinks 300 x 600 to 200 x 400, keeping the proportions, and
    // turns no page.
    fingers->drag(corner, Point{corner.x - 100, corner.y});
    settle();
    EXPECT_EQ(box->frame().size, (Size{200, 400}));
    EXPECT_EQ(note->pages().size(), pages);
    EXPECT_EQ(note->currentPage(), note->pages().front());

    // Away from the corner, the arrow turns the page.
    fingers->tap(
        controller->rightArrow()->convertPointToView(controller->rightArrow()->bounds().center(), nullptr));
    env.advance(PagesController::kAnimationDuration);
    settle();
    EXPECT_EQ(currentPosition(), 1);
    // Clears the image it set on the shared tools manager so later tests do not place it.
    tools.setImageToAdd(std::nullopt);
    tools.setImageFileToAdd(std::nullopt);
}

TEST_F(PagesControllerTest, RotationMovesThePageAndTheGuardAndHoldsTheKeyboardHandling) {
    openAndSettle();
    const double guardY = controller->wristProtection()->frame().minY();
    controller->willRotateToFrame(Rect(0, 0, 1024, 748), 0.3);
    // While rotating, a keyboard hide is ignored and posts no HidePopOver.
    NotificationCenter::defaultCenter().postNotificationName(Keyboard::kWillHideNotification);
    EXPECT_TRUE(events.empty()); // the keyboard hiding with the rotation is ignored
    env.advance(0.3);
    EXPECT_EQ(controller->currentPageView()->frame(), Rect(128, 44, 768, 960));
    // The palm guard's top keeps its proportion of the height: the old top times 729 / 985.
    EXPECT_DOUBLE_EQ(controller->wristProtection()->frame().minY(), guardY / 985 * 729);
    EXPECT_EQ(controller->wristProtection()->frame().width(), 1024);
    EXPECT_EQ(controller->leftScroll()->alpha(), 1);
    EXPECT_TRUE(controller->leftScroll()->isUserInteractionEnabled());

    // Once the rotation has ended, a keyboard hide is handled again.
    controller->didRotateFromInterfaceOrientation(1);
    NotificationCenter::defaultCenter().postNotificationName(Keyboard::kWillHideNotification);
    EXPECT_EQ(events, std::vector<std::string>{"HidePopOver"});
}

} // namespace
