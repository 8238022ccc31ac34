/*
 * Drives the library screen, CommonViewController, through LibraryFixture. Each fixture starts
 * with the first run's "Ideas" notebook and records the names of posted notifications in f.posted,
 * with the BlockScreen title appended. The grid follows NotesManager's order, newest first. A tap
 * posts a BlockScreen at once and, after kOpenDelay, asks the notebook view factory for a view.
 * Closing goes back through the notebook's close callback, which writes the archive on the storage
 * queue. Other tests cover passcode panels, search, pull-to-search, long-press editing and the
 * editor bar's layout across device turns; device orientation and screen scale are shared and are
 * put back at the end.
 */
#include "model/FilesUtils.h"
#include "model/StorageQueue.h"
#include "platform/foundation/Dispatch.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "sharing/EmailSharer.h"
#include "shell/NoteCell.h"
#include "shell/NoteSettings.h"
#include "shell/PagesController.h"
#include "shell/PagesControllerHost.h"
#include "shell/PagesToolBar.h"
#include "shell/PasscodeSettings.h"
#include "shell/PopoverManager.h"
#include "shell/SearchBar.h"
#include "shell/UICustomTextField.h"
#include "tests/shell/LibraryTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>

using namespace scribora;
using namespace platform;
using library_test::LibraryFixture;

TEST(CommonViewControllerTest, LaysOutTheGridUnderTheBarAndFollowsTheRegistry) {
    LibraryFixture f;
    const auto& grid = f.library->tableView();
    // The grid sits under the 44-point bar and fills the rest of a 1024-point-high portrait
    // screen, 980 points.
    EXPECT_EQ(grid->frame(), Rect(0, 44, 768, 980));
    EXPECT_EQ(grid->rowHeight(), 332);
    EXPECT_EQ(grid->numberOfColumns(), 3);
    EXPECT_EQ(f.shownTitles(), std::vector<std::string>{"Ideas"}); // the first run's notebook

    f.addNote("Older");
    f.addNote("Newer");
    // Newest first; the grid shows the cells of the registry's order.
    EXPECT_EQ(f.shownTitles(), (std::vector<std::string>{"Newer", "Older", "Ideas"}));
    // Layout makes the cells, so the one at index 0 can be read.
    f.layout();
    auto cell = std::dynamic_pointer_cast<NoteCell>(grid->cellForPositionAtIndex(0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->note()->noteTitle(), "Newer");

    // Moving changes the shown order only; the next update shows the sorted one.
    f.library->movePositionAtIndex(*grid, 0, 2);
    EXPECT_EQ(f.shownTitles(), (std::vector<std::string>{"Older", "Ideas", "Newer"}));
    // After the move, index 1 is "Ideas". Removing it brings back the registry's sorted order of
    // the two that remain.
    NotesManager::sharedNotesManager().removeNote(f.library->dataProvider()[1]);
    EXPECT_EQ(f.shownTitles(), (std::vector<std::string>{"Newer", "Older"}));
}

TEST(CommonViewControllerTest, StartedInLandscapeShowsFourColumns) {
    // A 1024 by 768 start is landscape and gets four columns instead of three.
    LibraryFixture f(Rect(0, 0, 1024, 768));
    EXPECT_EQ(f.library->tableView()->numberOfColumns(), 4);
}

TEST(CommonViewControllerTest, TapOpensAfterTheOverlayAndHandsOverToTheNotebookView) {
    LibraryFixture f;
    f.useFakeNotebookView();
    f.addNote("Work");
    f.layout();
    // Earlier posts are cleared so only the tap's notifications are compared.
    f.posted.clear();
    f.fingers.tap(f.centerOf(0));
    EXPECT_EQ(f.posted, std::vector<std::string>{"BlockScreen:Opening Notebook..."});
    EXPECT_FALSE(f.opened);
    f.env.advance(CommonViewController::kOpenDelay);
    ASSERT_TRUE(f.opened);
    EXPECT_EQ(f.opened->request.note->noteTitle(), "Work");
    EXPECT_EQ(NotesManager::sharedNotesManager().currentNote(), f.opened->request.note);
    // A notebook opened from a cell gets a non-zero rectangle to grow from.
    EXPECT_GT(f.opened->request.fromRect.size.width, 0);
    EXPECT_EQ(f.opened->view()->superview(), f.library->view());
    auto cell = f.library->tableView()->cellForPositionAtIndex(0);
    EXPECT_EQ(cell->alpha(), 0); // the page grows out of it

    // Edit mode changes are not followed while a notebook is open.
    NotesManager::sharedNotesManager().setEditNotesMode(true);
    EXPECT_FALSE(f.library->tableView()->isEditing());
}

TEST(CommonViewControllerTest, TheHubPointsAtTheOpenNotebooksBarAndMailShowsOverTheLibrary) {
    LibraryFixture f;
    auto bar = View::create<PagesToolBar>(Rect(0, 0, 768, 44));
    // The fake view is given the bar so the popover manager can find it through the open notebook.
    f.library->setNotebookViewFactory([&f, bar](const NotebookViewRequest& request) {
        f.opened = std::make_shared<library_test::FakeNotebookView>(request);
        f.opened->bar = bar;
        return f.opened;
    });
    f.fingers.tap(f.centerOf(0));
    f.env.advance(CommonViewController::kOpenDelay);
    ASSERT_TRUE(f.opened);
    EXPECT_EQ(f.library->popoverManager()->pagesToolBar(), bar);
    EXPECT_EQ(EmailSharer::sharedEmailSharer()->viewController(), f.library->view());
}

TEST(CommonViewControllerTest, WithoutTheNotebookViewOpeningEndsBackInTheLibrary) {
    // No factory at all, and one that makes no view: both leave the library as it was.
    for (const bool factoryGivesNothing : {false, true}) {
        SCOPED_TRACE(factoryGivesNothing ? "factory gives nothing" : "no factory");
        LibraryFixture f;
        int asked = 0;
        if (factoryGivesNothing) {
            f.library->setNotebookViewFactory([&asked](const NotebookViewRequest&) {
                ++asked;
                // An empty pointer is the factory's way of giving no view.
                return std::shared_ptr<OpenNotebookView>();
            });
        }
        f.layout();
        f.posted.clear();
        f.fingers.tap(f.centerOf(0));
        f.env.advance(CommonViewController::kOpenDelay);
        EXPECT_EQ(asked, factoryGivesNothing ? 1 : 0);
        // Opening is expected to end by lifting its own overlay.
        EXPECT_EQ(f.posted, (std::vector<std::string>{"BlockScreen:Opening Notebook...", "UnblockScreen"}));
        EXPECT_TRUE(f.logs.contains("Notebook view not available yet"));
        EXPECT_FALSE(NotesManager::sharedNotesManager().currentNote());
        // The cell that was hidden for the growing page is made visible again.
        EXPECT_EQ(f.library->tableView()->cellForPositionAtIndex(0)->alpha(), 1);
        NotesManager::sharedNotesManager().setEditNotesMode(true);
        // Edit mode is followed again once no notebook is open.
        EXPECT_TRUE(f.library->tableView()->isEditing());
    }
}

TEST(CommonViewControllerTest, PasscodeAndEditModeTaps) {
    LibraryFixture f;
    auto locked = f.addNote("Secret");
    locked->setPasscode(Note::storedFormOfPasscode("1234"));
    f.layout();
    f.posted.clear();
    f.fingers.tap(f.centerOf(0));
    // One second is longer than kOpenDelay, yet a locked notebook only asks for its passcode and
    // is not opened.
    f.env.advance(1);
    EXPECT_EQ(f.posted, std::vector<std::string>{"ShowPasscodeForNote"});

    f.posted.clear();
    // In edit mode a tap posts nothing at all.
    NotesManager::sharedNotesManager().setEditNotesMode(true);
    f.fingers.tap(f.centerOf(1));
    f.env.advance(1);
    EXPECT_TRUE(f.posted.empty());
}

// The panel manager only points at the notebook and passcode panels; the
// library keeps them, so asking for one later still shows it.
TEST(CommonViewControllerTest, TheNotebookAndPasscodePanelsLiveWithTheLibrary) {
    LibraryFixture f;
    auto note = f.addNote("Trip");
    f.layout();
    // The null pointer only carries the panel type; the lambda checks whether any subview of the
    // library is of that type.
    const auto shown = [&](auto* kind) {
        using Panel = std::remove_pointer_t<decltype(kind)>;
        const auto& views = f.library->view()->subviews();
        return std::any_of(views.begin(), views.end(),
                           [](const auto& v) { return std::dynamic_pointer_cast<Panel>(v) != nullptr; });
    };
    NotificationCenter::defaultCenter().postNotificationName("ShowSettingsForNote", note);
    f.env.advance(1);
    EXPECT_TRUE(shown(static_cast<NoteSettings*>(nullptr)));

    note->setPasscode(Note::storedFormOfPasscode("1234"));
    NotificationCenter::defaultCenter().postNotificationName("ShowPasscodeForNote", note);
    f.env.advance(1);
    EXPECT_TRUE(shown(static_cast<PasscodeSettings*>(nullptr)));
}

// The panels are made when first asked for; a locked notebook's passcode
// panel may be the first.
TEST(CommonViewControllerTest, ALockedNotebooksPasscodePanelCanBeTheFirstPanelShown) {
    LibraryFixture f;
    auto locked = f.addNote("Secret");
    locked->setPasscode(Note::storedFormOfPasscode("1234"));
    f.layout();
    NotificationCenter::defaultCenter().postNotificationName("ShowPasscodeForNote", locked);
    f.env.advance(1);
    const auto& views = f.library->view()->subviews();
    EXPECT_TRUE(std::any_of(views.begin(), views.end(), [](const auto& v) {
        return std::dynamic_pointer_cast<PasscodeSettings>(v) != nullptr;
    }));
    EXPECT_TRUE(f.logs.contains("Panel: passcode"));
}

// The library is left empty and the note being opened is not in it: the open still happens, with a
// zero-size start rectangle and cell index 0.
TEST(CommonViewControllerTest, OpenNoteEventWithAnEmptyLibraryIsSafe) {
    LibraryFixture f;
    f.useFakeNotebookView();
    NotesManager::sharedNotesManager().removeNote(f.library->dataProvider()[0]);
    auto stray = std::make_shared<Note>();
    NotificationCenter::defaultCenter().postNotificationName("OpenNote", stray);
    f.env.advance(CommonViewController::kOpenDelay);
    ASSERT_TRUE(f.opened);
    EXPECT_EQ(f.opened->request.fromRect.size.width, 0);
    EXPECT_EQ(f.library->currentCellIndex(), 0);
}

TEST(CommonViewControllerTest, ClosingWritesTheNotebookAndDropsOneWithoutPages) {
    LibraryFixture f;
    f.useFakeNotebookView();
    auto note = f.addNote("Work");
    // The new notebook's first write finishes before the archive is deleted, so no late write can
    // bring it back.
    f.env.runUntilIdle();
    const std::string archive = NotesManager::archivePathForNote(*note);
    std::filesystem::remove(archive);
    f.layout();
    f.fingers.tap(f.centerOf(0));
    f.env.advance(CommonViewController::kOpenDelay);
    ASSERT_TRUE(f.opened);
    const auto before = note->dateModified();
    // Five seconds on, the close's new modification time is sure to be later than the earlier one.
    f.env.advance(5);
    f.posted.clear();
    // The disk holds the archive's write until the overlay has been looked at.
    std::promise<void> disk;
    // The job blocks the storage queue until the promise is set, so the archive write queued
    // behind it waits. The shared future is captured by value.
    storageQueue().async([written = disk.get_future().share()] { written.wait(); });
    f.opened->request.close(ScreenBlock::begin("Saving Notebook..."));
    // The modification date changes during the close call itself, before any disk work.
    EXPECT_GT(*note->dateModified(), *before);
    // Only the due loop work runs here: the overlay is up and the notebook stays current while the
    // write is held.
    f.env.loop().runDue();
    EXPECT_EQ(f.posted, std::vector<std::string>{"BlockScreen:Saving Notebook..."})
        << "lifted before the write";
    EXPECT_TRUE(NotesManager::sharedNotesManager().currentNote()); // until the archive is written
    disk.set_value();
    f.env.runUntilIdle();
    EXPECT_TRUE(std::filesystem::exists(archive));
    EXPECT_FALSE(NotesManager::sharedNotesManager().currentNote());
    EXPECT_FALSE(f.library->pagesController());
    // The notebook view's overlay ends once the archive is written, not before.
    EXPECT_EQ(f.posted, (std::vector<std::string>{"BlockScreen:Saving Notebook...", "UnblockScreen"}));
    EXPECT_EQ(f.library->tableView()->cellForPositionAtIndex(0)->alpha(), 1);

    // Every page deleted: the notebook leaves the library and the disk.
    f.fingers.tap(f.centerOf(0));
    f.env.advance(CommonViewController::kOpenDelay);
    // A notebook closed with no pages and an empty block is expected to be deleted, with its
    // archive gone and only "Ideas" left.
    note->setPages({});
    f.opened->request.close({});
    f.env.runUntilIdle();
    EXPECT_FALSE(std::filesystem::exists(archive));
    EXPECT_EQ(f.shownTitles(), std::vector<std::string>{"Ideas"});
}

TEST(CommonViewControllerTest, SavingOnQuitGoesThroughTheClosePath) {
    LibraryFixture f;
    f.useFakeNotebookView();
    auto note = f.addNote("Work");
    f.layout();
    f.fingers.tap(f.centerOf(0));
    f.env.advance(CommonViewController::kOpenDelay);
    ASSERT_TRUE(f.opened);
    // The save goes through the open view's commit exactly once and writes synchronously. The
    // reset then reloads the notes from disk, where "Work" must be found with its pages.
    f.library->saveOpenNotebookNow();
    EXPECT_EQ(f.opened->commits, 1);
    // Written before the call returns: the process may end right after.
    NotesManager::resetShared();
    bool found = false;
    for (const auto& read : NotesManager::sharedNotesManager().notes()) {
        if (read->noteTitle() == "Work") {
            found = true;
            EXPECT_EQ(read->pages().size(), 2u);
        }
    }
    EXPECT_TRUE(found);
}

TEST(CommonViewControllerTest, SearchShowsMatchesAndEmptyTextShowsAll) {
    LibraryFixture f;
    f.addNote("Abc");
    f.addNote("xaBy");
    f.addNote("b");
    auto untitled = std::make_shared<Note>();
    NotesManager::sharedNotesManager().addNewNote(untitled);
    const auto& field = f.library->searchView()->textField();
    // The expected list keeps "xaBy" and "Abc", drops "b" and "Ideas", and shows the untitled note
    // as "(untitled)".
    field->setText("ab");
    f.library->searchView()->updateLabelUsingContentsOfTextField();
    // The filtered result is expected only after the loop runs, while the empty text below is
    // expected to apply at once.
    f.env.runUntilIdle();
    EXPECT_EQ(f.shownTitles(), (std::vector<std::string>{"(untitled)", "xaBy", "Abc"}));
    field->setText("");
    f.library->searchView()->updateLabelUsingContentsOfTextField();
    // All five notebooks: "Ideas", the three added and the untitled one.
    EXPECT_EQ(f.library->dataProvider().size(), 5u); // at once, no thread
}

TEST(CommonViewControllerTest, PullingDownPinsTheSearchBar) {
    LibraryFixture f;
    const auto& grid = f.library->tableView();
    const double height = f.library->searchView()->frame().size.height;
    // The offset goes one point past the search bar's height, enough for the end of the drag to
    // pin it.
    grid->setContentOffset(Point{0, -height - 1});
    f.library->scrollViewDidEndDragging(*grid, false);
    EXPECT_TRUE(f.library->canSearch());
    EXPECT_EQ(grid->contentInset().top, height);
    // While pinned, a scroll keeps the bar at the top of the view.
    f.library->scrollViewDidScroll(*grid);
    EXPECT_EQ(f.library->searchView()->frame().origin.y, 0);
    // A drag ending 10 points down unpins it and removes the inset.
    grid->setContentOffset(Point{0, 10});
    f.library->scrollViewDidEndDragging(*grid, false);
    EXPECT_FALSE(f.library->canSearch());
    EXPECT_EQ(grid->contentInset().top, 0);
}

TEST(CommonViewControllerTest, HoldEntersEditModeAndADragMovesANotebook) {
    LibraryFixture f;
    f.addNote("Older");
    f.addNote("Newer");
    f.env.advance(1); // the grid's scroll to the new notebook ends
    f.layout();
    // The grid sees the touch once the scroll view has let it through, then holds 0.5 s.
    const auto onPaper = [&](int position) {
        return Point{f.centerOf(position).x, f.centerOf(position).y + 80};
    };
    // A 0.8-second press is longer than the grid's 0.5-second hold, so edit mode starts.
    f.fingers.longPress(onPaper(0), 0.8);
    ASSERT_TRUE(f.library->tableView()->isEditing());
    const int finger = f.fingers.down(onPaper(0));
    // A zero advance delivers the finger's down before it moves.
    f.env.advance(0);
    f.fingers.move(finger, onPaper(2));
    f.fingers.up(finger);
    f.env.advance(1);
    // "Newer" is moved from position 0 to 2.
    EXPECT_EQ(f.shownTitles(), (std::vector<std::string>{"Older", "Ideas", "Newer"}));
    // A tap on the root view outside the grid's cells ends edit mode.
    f.fingers.tap(Point{700, 1000});
    EXPECT_FALSE(f.library->tableView()->isEditing());
}

TEST(CommonViewControllerTest, RotationUsesTheMinimumColumnWidthAndClosesThePopover) {
    LibraryFixture f;
    // Editing the first cell and pressing its delete button opens a popover, which the rotation
    // must then close.
    auto cell = std::dynamic_pointer_cast<NoteCell>(f.library->tableView()->cellForPositionAtIndex(0));
    ASSERT_TRUE(cell);
    cell->setEditing(true, false);
    cell->deleteButtonTouchSelector();
    ASSERT_TRUE(f.library->popoverManager()->currentCustomPopover());
    f.library->willRotateToInterfaceOrientation(InterfaceOrientation::LandscapeLeft, 0.4);
    EXPECT_EQ(f.library->tableView()->minimumColumnWidth(), CommonViewController::kMinimumColumnWidth);
    EXPECT_FALSE(f.library->popoverManager()->currentCustomPopover());
}

namespace {

// Runs the library's clock on, with the work it queued.
void settleLibrary(LibraryFixture& f, double seconds) {
    // The advance runs due timers; the wait lets the queued jobs finish; running until idle then
    // delivers what those jobs posted back to the loop.
    f.env.advance(seconds);
    Dispatch::waitUntilIdle();
    f.env.runUntilIdle();
}

// Taps the first notebook and waits until it is open; its view.
std::shared_ptr<PagesController> openFirstNotebook(LibraryFixture& f) {
    f.fingers.tap(f.centerOf(0));
    settleLibrary(f, CommonViewController::kOpenDelay);
    settleLibrary(f, 1);
    // The view is the first PagesController among the library view's subviews, or nullptr when
    // none opened.
    for (const auto& view : f.library->view()->subviews()) {
        if (auto pages = std::dynamic_pointer_cast<PagesController>(view)) {
            return pages;
        }
    }
    return nullptr;
}

// The bar's frame and its views' frames.
std::vector<std::string> barFrames(const PagesToolBar& bar, const std::vector<std::shared_ptr<View>>& views) {
    // Frames are turned into strings so a mismatch prints readable rectangles.
    std::vector<std::string> out{stringFromRect(bar.frame())};
    for (const auto& view : views) {
        out.push_back(stringFromRect(view->frame()));
    }
    return out;
}

} // namespace

// The editor bar is one for every notebook: turned to landscape and back
// (as Ctrl+R turns the device), with its brush panel down through the
// first turn, each of its views is where it was upright.
TEST(CommonViewControllerTest, TheEditorBarComesBackToItsUprightLayoutAfterATurnAndBack) {
    // Both tests run at scale 1 and at scale 2, and each builds a fresh fixture for each scale.
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        Screen::mainScreen().setScale(scale);
        LibraryFixture f;
        FilesUtils::createAllSubcategoriesForInApp();
        f.library->setNotebookViewFactory(makePagesControllerFactory());
        auto settle = [&](double seconds) { settleLibrary(f, seconds); };
        const auto opened = openFirstNotebook(f);
        ASSERT_TRUE(opened && opened->pagesToolBar());
        const auto bar = opened->pagesToolBar();
        const auto views = bar->subviews(); // the views it was made with, whatever comes down later
        auto frames = [&] { return barFrames(*bar, views); };
        const auto upright = frames();
        // Dynamic button 1 is the marker; its tap drops the brush panel, and the second tap after
        // the first turn lifts it again.
        const auto marker = bar->dynamicButtons()[1];
        auto tapMarker = [&] {
            f.fingers.tap(marker->convertPointToView(marker->bounds().center(), nullptr));
            settle(1);
        };
        tapMarker();
        auto& device = Device::currentDevice();
        // Four turns make a full circle. Odd turns are sideways, where the bar is expected 1024
        // wide, and even turns are upright, where every frame must match the first upright layout.
        for (int turn = 1; turn <= 4; ++turn) {
            SCOPED_TRACE(turn);
            device.rotate();
            f.window->followDeviceOrientation();
            settle(1);
            if (turn == 1) {
                tapMarker();
            }
            if (turn % 2 == 0) {
                EXPECT_EQ(frames(), upright);
            } else {
                EXPECT_EQ(bar->frame().width(), 1024);
            }
        }
        opened->hide();
        settle(2);
    }
    // Orientation and scale are shared state and are put back for the tests that follow.
    Device::currentDevice().setOrientation(DeviceOrientation::Portrait);
    Screen::mainScreen().setScale(1.0);
}

// The bar is made for the first notebook opened: opened first sideways and
// then upright, each of its views is where an upright-made bar has it.
TEST(CommonViewControllerTest, AnEditorBarMadeSidewaysComesBackToItsUprightLayout) {
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        Screen::mainScreen().setScale(scale);
        LibraryFixture f;
        FilesUtils::createAllSubcategoriesForInApp();
        f.library->setNotebookViewFactory(makePagesControllerFactory());
        auto settle = [&](double seconds) { settleLibrary(f, seconds); };
        auto open = [&] { return openFirstNotebook(f); };
        auto& device = Device::currentDevice();
        // One turn is sideways, so this open makes the bar in landscape. Three more turns below
        // complete the circle back to upright.
        device.rotate();
        f.window->followDeviceOrientation();
        settle(1);
        auto sideways = open();
        ASSERT_TRUE(sideways && sideways->pagesToolBar());
        EXPECT_EQ(sideways->pagesToolBar()->frame().width(), 1024);
        sideways->hide();
        settle(2);
        device.rotate();
        device.rotate();
        device.rotate();
        f.window->followDeviceOrientation();
        settle(1);
        auto upright = open();
        ASSERT_TRUE(upright && upright->pagesToolBar());
        // A bar made fresh at 768 by 44 is the upright reference whose frames the reopened bar
        // must match.
        const auto reference = View::create<PagesToolBar>(Rect(0, 0, 768, 44));
        const auto& made = *upright->pagesToolBar();
        EXPECT_EQ(barFrames(made, made.subviews()), barFrames(*reference, reference->subviews()));
        upright->hide();
        settle(2);
    }
    Device::currentDevice().setOrientation(DeviceOrientation::Portrait);
    Screen::mainScreen().setScale(1.0);
}
