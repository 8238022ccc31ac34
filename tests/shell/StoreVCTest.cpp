/*
 * Tests the pack store: its pack list, the paper grid for the selected pack, the row state button,
 * paper cell layout, grid columns, downloads from a local pack server, and the library flipping
 * the store in and out. StoreFixture creates the folders and in-app subcategories, records each
 * BlockScreen and UnblockScreen notification in posted, and builds the store before it is on
 * screen. show() adds the store to the window and lays it out. Downloads go to the server whose
 * URL showWithPackHost puts in the packHost setting. The destructor drains the loop and clears the
 * settings so one test's host does not carry into the next.
 */
#include "shell/StoreVC.h"
#include "model/FilesUtils.h"
#include "model/InAppManager.h"
#include "model/InAppObject.h"
#include "model/TarvelUtils.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/StatusBarOverlay.h"
#include "platform/ui/TouchSimulator.h"
#include "platform/ui/Window.h"
#include "shell/InAppItemCell.h"
#include "shell/NotesToolBar.h"
#include "shell/PackDownloadMessages.h"
#include "shell/PaperCell.h"
#include "shell/PaperThumbnails.h"
#include "shell/StoreToolBar.h"
#include "tests/model/PaperPacksTestSupport.h"
#include "tests/shell/LibraryTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace scribora;
using namespace platform;

namespace {

// Gives the grid titles expected for a category, read directly from the thumbnail files FilesUtils
// lists for that category's index, in the order listed.
std::vector<std::string> thumbTitles(const std::string& category) {
    std::vector<std::string> titles;
    for (const auto& path :
         FilesUtils::getThumbsFilesListInCategory(FilesUtils::getCategoryIndexByTitle(category))) {
        titles.push_back(paper_thumbnails::paperTitle(path));
    }
    return titles;
}

// Whether a button background is the red one (the grey one is not).
bool reddish(const Image& image) {
    // Samples the middle pixel. Red more than 40 above green counts as red: (200,60,60) does,
    // while a grey (128,128,128) does not.
    const QColor c = image.qimage().pixelColor(image.pixelWidth() / 2, image.pixelHeight() / 2);
    return c.red() > c.green() + 40;
}

struct StoreFixture {
    testing_support::TestEnvironment env;
    LogCapture logs;
    std::shared_ptr<Window> window = Window::create(Rect(0, 0, 768, 1024));
    TouchSimulator fingers{window, [this](double s) { env.advance(s); }};
    std::vector<std::string> posted;
    std::vector<ObserverToken> tokens;
    std::shared_ptr<StoreVC> store;
    PackDownloadMessages downloadMessages; // the application's, telling how downloads end

    StoreFixture() {
        Folders::createAll();
        FilesUtils::createAllSubcategoriesForInApp();
        window->makeKeyAndVisible();
        for (const char* name : {"BlockScreen", "UnblockScreen"}) {
            tokens.push_back(NotificationCenter::defaultCenter().addObserverForName(
                name, [this](const Notification& n) { posted.push_back(n.name); }));
        }
        store = View::create<StoreVC>(Rect(0, 20, 768, 1004));
    }
    ~StoreFixture() {
        env.runUntilIdle();
        Settings::shared().setValues({});
    }
    void show() {
        window->addSubview(store);
        window->layoutIfNeeded();
        store->tableView()->layoutIfNeeded();
    }
    // Shown, with packs asked of `server`; the first pack, listed.
    std::shared_ptr<InAppObject> showWithPackHost(const packs_test::PackServer& server) {
        // The pack host is set before the store is shown and the loop is run, so any pack request
        // made from then on goes to the test server.
        Settings::shared().setValues({{"packHost", server.baseUrl()}});
        show();
        env.runUntilIdle();
        // Returns the first listed pack, the one selected at set-up.
        return store->dataProvider().at(0);
    }
    static void serve(packs_test::PackServer& server, const InAppObject& pack) {
        // Puts a pack's file on the server at its download path, with content read from the copy
        // under the bundle's packs folder. Until this is called, requests for that path fail.
        server.setFile(pack.downloadPath(), packs_test::readText(Bundle::mainBundle().bundlePath() +
                                                                 "/packs/" + pack.downloadPath()));
    }
    std::vector<std::string> shownTitles() const {
        std::vector<std::string> titles;
        for (const auto& paper : store->papersDataProvider()) {
            titles.push_back(paper.title);
        }
        return titles;
    }
    std::shared_ptr<InAppItemCell> row(int index) {
        // Gives the products table's cell for a row of section 0, or null when the table returns
        // no cell or the cell is not an InAppItemCell.
        return std::dynamic_pointer_cast<InAppItemCell>(
            store->productsTableView()->cellForRowAtIndexPath(IndexPath::forRow(index, 0)));
    }
    Point centerInWindow(const View& view) {
        return view.convertPointToView(view.bounds().center(), nullptr);
    }
    Point paperInWindow(int position) {
        const auto& grid = store->tableView();
        // Gives a grid position's centre in window coordinates, so the fingers can tap that paper.
        return grid->convertPointToView(grid->rectForPositionAtIndex(position).center(), nullptr);
    }
};

} // namespace

TEST(StoreVCTest, SetUpSelectsTheFirstPackAndListsItsPapersWithoutTheOverlay) {
    StoreFixture f;
    // The loop runs before the store is shown: the first pack is selected and its papers are
    // listed while off screen, and no overlay notification is posted.
    f.env.runUntilIdle();
    const auto first = f.store->dataProvider().at(0);
    EXPECT_EQ(f.store->selectedObject(), first);
    EXPECT_EQ(f.store->productsTableView()->indexPathForSelectedRow(), IndexPath::forRow(0, 0));
    const auto expected = thumbTitles(first->categoryID());
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(f.shownTitles(), expected);
    EXPECT_TRUE(f.posted.empty()); // listed before the store was on screen

    f.show();
    // The grid sits to the right of the 300-wide pack list and below the 44-point toolbar: 300 +
    // 468 = 768 and 44 + 960 = 1004, the store's own size.
    EXPECT_EQ(f.store->tableView()->frame(), Rect(300, 44, 468, 960));
    EXPECT_EQ(f.store->tableView()->numberOfPositions(), static_cast<int>(expected.size()));
    EXPECT_FALSE(f.row(0)->selectedImageView()->isHidden());
    EXPECT_TRUE(f.row(1)->selectedImageView()->isHidden());
}

TEST(StoreVCTest, OnlyTheLatestListingIsShownAndAMissingCategoryKeepsTheGrid) {
    StoreFixture f;
    f.show();
    f.env.runUntilIdle();
    f.logs.clear();
    const auto& packs = f.store->dataProvider();
    ASSERT_GE(packs.size(), 3u);

    // Two quick selections: the first listing's result never arrives.
    f.store->didSelectRowAtIndexPath(*f.store->productsTableView(), IndexPath::forRow(1, 0));
    f.store->didSelectRowAtIndexPath(*f.store->productsTableView(), IndexPath::forRow(2, 0));
    EXPECT_TRUE(f.store->isBlockingScreen());
    f.env.runUntilIdle();
    EXPECT_EQ(f.store->selectedObject(), packs[2]);
    EXPECT_EQ(f.shownTitles(), thumbTitles(packs[2]->categoryID()));
    EXPECT_FALSE(f.logs.contains("Store papers listed: " + packs[1]->categoryID()));
    // One overlay for both, and it went.
    EXPECT_EQ(f.posted, (std::vector<std::string>{"BlockScreen", "UnblockScreen"}));

    f.posted.clear();
    // A pack whose category does not exist still raises and lifts the overlay, but the grid keeps
    // showing pack 2's papers.
    auto lost = std::make_shared<InAppObject>();
    lost->setCategoryID("No Such Category");
    f.store->makeSearchWithObject(lost);
    f.env.runUntilIdle();
    EXPECT_EQ(f.shownTitles(), thumbTitles(packs[2]->categoryID()));
    EXPECT_EQ(f.posted, (std::vector<std::string>{"BlockScreen", "UnblockScreen"}));
}

TEST(StoreVCTest, TheRowButtonFollowsItsPacksState) {
    testing_support::TestEnvironment env;
    auto pack = std::make_shared<InAppObject>();
    pack->setProductTitle("Ruled Paper");
    auto other = std::make_shared<InAppObject>();
    // A standalone cell is driven through three states. The button's x is 300 minus its width
    // minus 25, so the 110-wide DOWNLOADING button sits at 165, all at y 93. Installed is the only
    // grey state, and only NotInstalled is enabled.
    auto cell = View::create<InAppItemCell>(TableViewCellStyle::Value1, std::string("Cell"));
    cell->setFrame(Rect(0, 0, 300, 130));
    cell->setData(pack);
    const auto& button = cell->stateButton();

    struct Case {
        int state;
        std::string title;
        Size size;
        bool enabled;
        bool red;
    };
    const Case cases[] = {
        {InAppObject::Downloading, "DOWNLOADING", {110, 30}, false, true},
        {InAppObject::Installed, "INSTALLED", {98, 30}, false, false},
        {InAppObject::NotInstalled, TarvelUtils::getTitleForButtonWithInAppState(0), {74, 30}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        pack->setState(c.state);
        cell->layoutIfNeeded();
        EXPECT_EQ(button->titleForState(ControlStateNormal), c.title);
        EXPECT_EQ(button->frame(), Rect(300 - c.size.width - 25, 93, c.size.width, c.size.height));
        EXPECT_EQ(button->isEnabled(), c.enabled);
        EXPECT_EQ(reddish(button->backgroundImageForState(ControlStateNormal)), c.red);
        EXPECT_EQ(reddish(button->backgroundImageForState(ControlStateDisabled)), c.red);
    }
    other->setState(InAppObject::Installed); // another pack's change leaves this row alone
    EXPECT_EQ(button->titleForState(ControlStateNormal), cases[2].title);
    EXPECT_TRUE(button->isEnabled());
}

TEST(StoreVCTest, APaperTitleTallerThanOneLineTakesTwo) {
    testing_support::TestEnvironment env;
    // The placeholder is centred at (108,144.5), half of the 216 by 295 cell. The image is inset
    // by 9 and 2 within it at 192 by 240, and the title starts 5 below the image: 22 high for one
    // line and 44 for a title that wraps.
    auto cell = View::create<PaperCell>(0, std::string("CellID"));
    cell->setFrame(Rect(0, 0, 216, 295));
    struct Case {
        const char* title;
        double height;
    };
    const Case cases[] = {{"Steno", 22}, {"Manuscript ruling with a wide left margin for notes", 44}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        cell->setTitle(c.title);
        cell->layoutIfNeeded();
        const Rect sheet = cell->placeHolderView()->frame();
        EXPECT_EQ(sheet.center(), (Point{108, 144.5}));
        EXPECT_EQ(cell->paperImageView()->frame(), Rect(sheet.origin.x + 9, sheet.origin.y + 2, 192, 240));
        EXPECT_EQ(cell->titleLabel()->frame(),
                  Rect(12, cell->paperImageView()->frame().maxY() + 5, 192, c.height));
    }
}

TEST(StoreVCTest, ColumnsFollowTheWidthAndTheRotation) {
    StoreFixture f;
    f.show();
    // Each rotation sets the column count at once, three for landscape and two for portrait.
    // Laying out at a width of 1024 keeps three.
    EXPECT_EQ(f.store->tableView()->numberOfColumns(), 2);
    f.store->willRotateToInterfaceOrientation(InterfaceOrientation::LandscapeRight, 0.4);
    EXPECT_EQ(f.store->tableView()->numberOfColumns(), 3);
    f.store->setFrame(Rect(0, 0, 1024, 748));
    f.store->layoutIfNeeded();
    EXPECT_EQ(f.store->tableView()->numberOfColumns(), 3);
    f.store->willRotateToInterfaceOrientation(InterfaceOrientation::PortraitUpsideDown, 0.4);
    EXPECT_EQ(f.store->tableView()->numberOfColumns(), 2);

    // A layout pass goes by the width alone, whatever the last rotation said.
    const struct {
        double width;
        InterfaceOrientation rotatedTo;
        int columns;
    } cases[] = {
        {1024, InterfaceOrientation::Portrait, 3},
        {768, InterfaceOrientation::LandscapeLeft, 2},
        {1023, InterfaceOrientation::LandscapeRight, 2},
        {1025, InterfaceOrientation::LandscapeLeft, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // Each case rotates first and then lays out at the new width, so the count checked is the
        // layout's. Only a width of exactly 1024 gives three; 1023 and 1025 give two, even
        // straight after a landscape rotation.
        f.store->willRotateToInterfaceOrientation(c.rotatedTo, 0.4);
        f.store->setFrame(Rect(0, 20, c.width, 700));
        f.store->layoutIfNeeded();
        EXPECT_EQ(f.store->tableView()->numberOfColumns(), c.columns);
    }
}

TEST(StoreVCTest, ADownloadMovesTheRowThroughItsStatesAndAFailedOneBackToTheStart) {
    StoreFixture f;
    packs_test::PackServer server;
    const auto pack = f.showWithPackHost(server);
    ASSERT_EQ(pack->state(), InAppObject::NotInstalled);
    std::vector<int> states;
    f.tokens.push_back(NotificationCenter::defaultCenter().addObserverForName(
        InAppObject::kStatusChangedNotification, [&](const Notification& n) {
            if (n.object.asObject<InAppObject>() == pack) {
                states.push_back(pack->state());
            }
        }));
    const auto button = f.row(0)->stateButton();

    // Not served: the row comes back to its first button and the bar says so.
    f.fingers.tap(f.centerInWindow(*button));
    // The tap marks the pack Downloading before the loop runs. With nothing served, the download
    // fails, the state goes back to NotInstalled, and the status bar shows the error.
    EXPECT_EQ(button->titleForState(ControlStateNormal), "DOWNLOADING");
    EXPECT_FALSE(button->isEnabled());
    f.env.runUntilIdle();
    EXPECT_EQ(states, (std::vector<int>{InAppObject::Downloading, InAppObject::NotInstalled}));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->titleForState(ControlStateNormal), TarvelUtils::getTitleForButtonWithInAppState(0));
    EXPECT_EQ(StatusBarOverlay::sharedOverlay()->message(), "Downloading error!");

    // Served: started from the row, asked again from the grid while on its way.
    states.clear();
    // Counting requests from this point shows that the grid tap made during the download adds
    // none: the total is before + 1.
    const int before = server.requestCount();
    StoreFixture::serve(server, *pack);
    f.fingers.tap(f.centerInWindow(*button));
    f.fingers.tap(f.paperInWindow(0));
    f.env.runUntilIdle();
    EXPECT_EQ(server.requestCount(), before + 1);
    EXPECT_EQ(states, (std::vector<int>{InAppObject::Downloading, InAppObject::Installed}));
    EXPECT_EQ(button->titleForState(ControlStateNormal), "INSTALLED");
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(
        FilesUtils::getFilesListInCategory(FilesUtils::getCategoryIndexByTitle(pack->categoryID())).empty());

    // An installed pack's paper only deselects.
    f.fingers.tap(f.paperInWindow(1));
    // A second paper of the now installed pack makes no request, and no grid position is left
    // selected.
    f.env.runUntilIdle();
    EXPECT_EQ(server.requestCount(), before + 1);
    EXPECT_EQ(f.store->tableView()->indexOfSelectedPosition(), kNotFound);
}

// A paper tapped in the grid asks for its pack only when it is neither on
// its way (by whatever started it) nor installed.
TEST(StoreVCTest, APaperOfAPackOnItsWayOrInstalledAsksForNothing) {
    StoreFixture f;
    packs_test::PackServer server;
    const auto pack = f.showWithPackHost(server);
    StoreFixture::serve(server, *pack);
    // Each state is forced directly before the first paper is tapped. Only NotInstalled makes a
    // request, so the test's single request is the final one, and it installs the pack.
    for (const int state : {InAppObject::Downloading, InAppObject::Installed}) {
        SCOPED_TRACE(state);
        pack->setState(state);
        const int before = server.requestCount();
        f.fingers.tap(f.paperInWindow(0));
        f.env.runUntilIdle();
        EXPECT_EQ(server.requestCount(), before);
        EXPECT_EQ(pack->state(), state);
    }
    pack->setState(InAppObject::NotInstalled);
    f.fingers.tap(f.paperInWindow(0));
    f.env.runUntilIdle();
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_EQ(pack->state(), InAppObject::Installed);
}

TEST(StoreVCTest, TheLibraryFlipsItInAndOutAndPassesTheRotationOn) {
    library_test::LibraryFixture f;
    auto store = View::create<StoreVC>();
    // The library gets a factory that returns this store, so the test holds the instance being
    // flipped in. The point (40,22) on the notes toolbar is where the store button is tapped.
    f.library->setStoreViewFactory([store] { return store; });
    const auto root = f.library->view();
    const Point storeButton = f.library->notesToolBar()->convertPointToView(Point{40, 22}, nullptr);

    f.fingers.tap(storeButton);
    EXPECT_EQ(store->superview(), root);
    EXPECT_EQ(store->frame(), root->bounds());
    f.env.advance(0.5); // the flip
    EXPECT_TRUE(f.logs.contains("Flip finished"));

    // Rotating the library to landscape reaches the store, whose grid switches to three columns.
    f.library->willRotateToInterfaceOrientation(InterfaceOrientation::LandscapeLeft, 0.3);
    EXPECT_EQ(store->tableView()->numberOfColumns(), 3);

    f.fingers.tap(store->toolBar()->closeButton()->convertPointToView(
        store->toolBar()->closeButton()->bounds().center(), nullptr));
    // Tapping the close button removes the store from the view hierarchy at once, and the loop is
    // drained afterwards.
    EXPECT_EQ(store->superview(), nullptr);
    f.env.runUntilIdle();
}
