/*
 * Tests the popover manager, which keeps one popover at a time over its view. Covered are the
 * deletion question raised from a note cell, the font and color pickers requested by notification
 * from the text-box bar, the photo picker hung from the pages bar, and the sharing and printing
 * popover. HubFixture builds a 768 by 1024 window, resets the shared notes manager around each
 * test and gives the hub the window. PickerFixture adds a fake edited text box and a 303-point
 * keyboard to the shared tools manager. The tests check the frames of popovers and their arrows,
 * which events close a popover, and whether a close reaches the delegate or the image intake.
 */
#include "shell/PopoverManager.h"
#include "editor/BlockerView.h"
#include "editor/ColorPickerVC.h"
#include "editor/FontPickerVC.h"
#include "editor/PhotoPickerView.h"
#include "editor/TextBoxEditing.h"
#include "editor/ToolsManager.h"
#include "model/FilesUtils.h"
#include "model/NotesManager.h"
#include "model/TextBoxConfiguration.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Popover.h"
#include "platform/ui/StatusBarOverlay.h"
#include "platform/ui/TouchSimulator.h"
#include "platform/ui/Window.h"
#include "sharing/EmailSharer.h"
#include "sharing/ImagesSharer.h"
#include "sharing/PrintController.h"
#include "sharing/PrintSheet.h"
#include "sharing/ServiceSharer.h"
#include "sharing/iTunesSharer.h"
#include "shell/CustomPopover.h"
#include "shell/NoteCell.h"
#include "shell/PagesToolBar.h"
#include "shell/QuestionVC.h"
#include "tests/sharing/RendererTestSupport.h"
#include "tests/sharing/SharingTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QImage>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

using namespace scribora;
using namespace platform;

namespace {

struct HubFixture : ::testing::Test {
    testing_support::TestEnvironment env;
    std::shared_ptr<Window> window = Window::create(Rect(0, 0, 768, 1024));
    // Taps that wait advance the same test clock as the code under test, through env.
    TouchSimulator fingers{window, [this](double s) { env.advance(s); }};
    std::shared_ptr<PopoverManager> hub = PopoverManager::create();

    HubFixture() {
        // The shared notes manager is reset before the test, and the first test expects it to hold
        // exactly one notebook.
        NotesManager::resetShared();
        window->makeKeyAndVisible();
        hub->setView(window);
    }
    // Reset again so the next test does not see this test's deletions.
    ~HubFixture() override { NotesManager::resetShared(); }

    // Puts a cell for the note in the window, 256 by 331 at y 44, in editing mode so its delete
    // button acts. The note is attached as user data, which is what a delete acts on.
    std::shared_ptr<NoteCell> cellFor(const std::shared_ptr<Note>& note) {
        auto cell = View::create<NoteCell>(1, std::string("CellID"));
        cell->setFrame(Rect(0, 44, 256, 331));
        window->addSubview(cell);
        cell->setUserData(note);
        cell->setEditing(true, false);
        return cell;
    }
    std::shared_ptr<QuestionVC> question() const {
        // Null when the popover shows something other than a question.
        return std::dynamic_pointer_cast<QuestionVC>(hub->currentCustomPopover()->viewController());
    }
    std::shared_ptr<View> shownContent() const {
        // Null when no popover is open.
        return hub->currentCustomPopover() ? hub->currentCustomPopover()->viewController()->view() : nullptr;
    }
};

// Stands for the text box being edited.
class FakeTextBox : public View, public TextBoxEditing {
public:
    std::shared_ptr<TextBoxConfiguration> textBoxConfiguration() const override { return configuration; }
    // Font and color go straight into the configuration, so a picker's choice can be read back
    // from it.
    void setFont(const Font& font) override { configuration->setFontValue(font); }
    void setTextColor(const Color& color) override { configuration->setTextColor(color); }
    std::shared_ptr<TextBoxInstrumentsPanel> getInstrumentPanel() const override { return nullptr; }
    // Starts from the tools manager's default text-box configuration.
    std::shared_ptr<TextBoxConfiguration> configuration =
        ToolsManager::sharedToolsManager().defaultTextBoxConfiguration();
};

struct PickerFixture : HubFixture {
    PickerFixture() {
        // Georgia gives the font picker a known font to tick.
        box->configuration->setFontValue(Font("Georgia", 30));
        ToolsManager::sharedToolsManager().setEditingTextBox(box);
        // The keyboard height lifts the picker anchor, as the later y check shows.
        ToolsManager::sharedToolsManager().setKeyboardHeight(303);
    }
    ~PickerFixture() override {
        // Undone so the shared tools manager carries neither the box nor the keyboard into other
        // tests.
        ToolsManager::sharedToolsManager().setKeyboardHeight(0);
        ToolsManager::sharedToolsManager().setEditingTextBox(nullptr);
    }
    // As the text-box bar posts it: its button's frame in the bar.
    static void ask(const char* picker) {
        // The frame travels as a string under the "Frame" key: the button's frame in the bar.
        NotificationCenter::defaultCenter().postNotificationName(
            picker, NotificationDictionary{{"Frame", stringFromRect(Rect(209, 4.5, 169, 30))}});
    }
    std::shared_ptr<FakeTextBox> box = View::create<FakeTextBox>();
};

} // namespace

TEST_F(HubFixture, TheDeletionQuestionRemovesTheNotebookOnDelete) {
    auto& manager = NotesManager::sharedNotesManager();
    ASSERT_EQ(manager.notes().size(), 1u);
    auto cell = cellFor(manager.notes().front());
    // The cell's delete button raises the question in the hub.
    cell->deleteButtonTouchSelector();
    ASSERT_TRUE(hub->currentCustomPopover());
    EXPECT_EQ(hub->currentCustomPopover()->title(), "\u0421onfirm deletion");
    EXPECT_EQ(hub->currentCustomPopover()->superview(), window);
    // The popover hangs below the button, inside the window although the
    // button is near its left edge, and its arrow points into the button.
    const Rect popover = hub->currentCustomPopover()->frame();
    const Rect arrow = hub->currentCustomPopover()->arrowView()->frame();
    const Rect button = cell->deleteButton()->convertRectToView(cell->deleteButton()->bounds(), window.get());
    // The arrow keeps at least 30 points from the popover's left edge.
    EXPECT_GE(arrow.origin.x, 30);
    // The popover is 60 points wider than its content.
    EXPECT_EQ(popover.size.width, question()->view()->frame().size.width + 60);
    // Near the left edge the popover is pinned at x 0, and its arrow moves toward the button
    // instead.
    EXPECT_EQ(popover.origin.x, 0);
    const double tip = popover.origin.x + arrow.midX();
    EXPECT_GT(tip, button.minX());
    EXPECT_LT(tip, button.maxX());

    // OK deletes the notebook, closes the popover and clears the hub's payload.
    question()->okButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_TRUE(manager.notes().empty());
    EXPECT_FALSE(hub->currentCustomPopover());
    EXPECT_TRUE(hub->valueObject().isNone());
}

TEST_F(HubFixture, OneAtATimeAndATouchOutsideClosesWithoutDeleting) {
    auto& manager = NotesManager::sharedNotesManager();
    auto cell = cellFor(manager.notes().front());
    cell->deleteButtonTouchSelector();
    auto first = hub->currentCustomPopover();
    // A second request replaces the open popover. The first one and its blocker leave the window.
    cell->deleteButtonTouchSelector();
    EXPECT_NE(hub->currentCustomPopover(), first);
    EXPECT_FALSE(first->superview()); // the former one closed
    EXPECT_FALSE(first->blockerView()->superview());

    // A tap on the backdrop closes the question but deletes nothing.
    fingers.tap(Point{700, 1000}); // on the backdrop
    EXPECT_FALSE(hub->currentCustomPopover());
    EXPECT_EQ(manager.notes().size(), 1u);

    // Cancel closes too.
    cell->deleteButtonTouchSelector();
    question()->cancelButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_FALSE(hub->currentCustomPopover());
    EXPECT_EQ(manager.notes().size(), 1u);
}

TEST_F(HubFixture, ATutorialRequestWithoutAGuideShowsNothing) {
    auto cell = cellFor(NotesManager::sharedNotesManager().notes().front());
    cell->deleteButtonTouchSelector();
    NotificationCenter::defaultCenter().postNotificationName("Show Tutorial"); // no guide handed over
    NotificationCenter::defaultCenter().postNotificationName("HidePopOver");
    EXPECT_FALSE(hub->currentCustomPopover()); // the question closed, nothing new shown
    EXPECT_EQ(window->subviews().size(), 2u);  // the message box and the cell
}

TEST_F(HubFixture, AnAnchorFarRightKeepsThePopoverInsideTheView) {
    auto popover = View::create<CustomPopover>(std::make_shared<QuestionVC>());
    // c is the content width, since the popover is 60 points wider than its content.
    const double c = popover->frame().size.width - 60;
    popover->presentPopoverFromRect(Rect(740, 100, 20, 20), window, CustomPopover::ArrowUp, false);
    const double aw = popover->arrowView()->frame().size.width;
    // The popover is pulled left to fit inside the 768-point view. With c 300 and an arrow 30
    // wide, x = trunc(768 - 300 + 5 - 15 - 40) = 418.
    EXPECT_EQ(popover->frame().origin.x, std::trunc(768 - c + 5 - aw / 2 - 40));
    // With the arrow up, the popover starts at the anchor's bottom: 100 + 20 = 120.
    EXPECT_EQ(popover->frame().origin.y, 120);
    // The arrow's centre sits on the anchor's centre, 740 + 10 = 750.
    EXPECT_EQ(popover->frame().origin.x + popover->arrowView()->frame().origin.x + aw / 2, 750);
    // Only the left margin is flexible, so a resize keeps the popover at the right edge.
    EXPECT_EQ(popover->autoresizingMask(), unsigned(AutoresizingFlexibleLeftMargin));
}

TEST_F(PickerFixture, ASecondRequestOfTheSameKindClosesThePickerAndTheOtherKindSwitches) {
    struct Case {
        const char* first;
        const char* second;
        const char* shownTitle; // none: nothing open afterwards
    };
    // The same kind asked twice closes the picker. The other kind replaces it with the other
    // picker.
    for (const Case& c : {Case{"ShowFontPicker", "ShowFontPicker", nullptr},
                          Case{"ShowFontPicker", "ShowColorPicker", "Choose color"},
                          Case{"ShowColorPicker", "ShowColorPicker", nullptr},
                          Case{"ShowColorPicker", "ShowFontPicker", "Choose font"}}) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.second);
        ask(c.first);
        auto first = hub->currentCustomPopover();
        ASSERT_TRUE(first);
        ask(c.second);
        // The first picker has left the window in every case.
        EXPECT_FALSE(first->superview());
        if (!c.shownTitle) {
            EXPECT_FALSE(hub->currentCustomPopover());
            continue;
        }
        ASSERT_TRUE(hub->currentCustomPopover());
        EXPECT_EQ(hub->currentCustomPopover()->title(), c.shownTitle);
        // Closed so the next case starts with no popover open.
        hub->removeCustomPopover();
    }
}

TEST_F(PickerFixture, PickersHangAboveTheBarButtonAndTheFontPickerTicksTheBoxFont) {
    ask("ShowFontPicker");
    auto picker = std::dynamic_pointer_cast<FontPickerVC>(shownContent());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->selectedFontTitle(), "Georgia");
    const auto& fonts = ToolsManager::sharedToolsManager().getFontsTitles();
    // The tick sits at Georgia's place in the tools manager's font title list.
    EXPECT_EQ(picker->selectedFontIndex(),
              int(std::find(fonts.begin(), fonts.end(), "Georgia") - fonts.begin()));
    // The anchor is the button's frame lifted above the keyboard: y = 1024 - (303 + 4.5).
    const auto popover = hub->currentCustomPopover();
    const double ay = 1024 - (303 + 4.5);
    // The anchor lies at 1024 - 307.5 = 716.5. The popover hangs above it with its bottom 14
    // points lower, origin truncated.
    EXPECT_EQ(popover->frame().origin.y, std::trunc(ay - popover->bounds().size.height + 14));
    const Rect arrow = popover->arrowView()->frame();
    // The arrow's centre is on the button's centre, 209 + 84.5 = 293.5.
    EXPECT_EQ(popover->frame().origin.x + arrow.origin.x + arrow.size.width / 2, 209 + 169 / 2.0);
    // The arrow ends 14 points above the popover's bottom.
    EXPECT_EQ(arrow.origin.y + arrow.size.height + 14, popover->frame().size.height);

    ask("ShowColorPicker");
    auto grid = std::dynamic_pointer_cast<ColorPickerVC>(shownContent());
    ASSERT_TRUE(grid);
    // The color popover is the grid plus 60 wide and the grid plus 102.5 high, truncated.
    EXPECT_EQ(
        hub->currentCustomPopover()->frame().size,
        (Size{ColorPickerVC::kGridSize.width + 60, std::trunc(ColorPickerVC::kGridSize.height + 102.5)}));
}

TEST_F(PickerFixture, RotationAndHidePopOverCloseWithoutTellingTheDelegate) {
    auto cell = cellFor(NotesManager::sharedNotesManager().notes().front());
    cell->deleteButtonTouchSelector();
    // The deletion question leaves a payload in the hub.
    const auto payload = hub->valueObject();
    ASSERT_FALSE(payload.isNone());
    // Rotation closes the popover without the delegate call, so the payload stays.
    hub->willRotate();
    EXPECT_FALSE(hub->currentCustomPopover());
    EXPECT_FALSE(hub->valueObject().isNone()) << "the delegate call, which drops the payload, did not come";

    ask("ShowColorPicker");
    NotificationCenter::defaultCenter().postNotificationName("HidePopOver");
    EXPECT_FALSE(hub->currentCustomPopover());
    EXPECT_EQ(window->subviews().size(), 2u); // the message box and the cell
}

struct PhotoPickerHubFixture : HubFixture {
    PhotoPickerHubFixture() {
        // Creates the app's folders, which the pick is stored into.
        Folders::createAll();
        // A single 40 by 30 green PNG in a temporary folder gives the picker exactly one tile.
        QImage photo(40, 30, QImage::Format_RGB32);
        photo.fill(Qt::green);
        photo.save(QString::fromStdString(pictures.path() + "/green.png"));
        // Points the pictures folder at the temporary one. The destructor unsets it.
        setenv("XDG_PICTURES_DIR", pictures.path().c_str(), 1);
        bar = View::create<PagesToolBar>(Rect(0, 20, 768, 44));
        window->addSubview(bar);
        hub->setPagesToolBar(bar);
        // Clears the image intake so the checks see only this test's pick.
        ToolsManager::sharedToolsManager().setImageToAdd(std::nullopt);
        ToolsManager::sharedToolsManager().setImageFileToAdd(std::nullopt);
    }
    ~PhotoPickerHubFixture() override { unsetenv("XDG_PICTURES_DIR"); }
    // Waits for dispatched work, then for the run loop, since loading tiles and storing the pick
    // both go through the dispatcher.
    void settle() {
        Dispatch::waitUntilIdle();
        env.runUntilIdle();
    }
    testing_support::TemporaryFolder pictures;
    std::shared_ptr<PagesToolBar> bar;
};

TEST_F(PhotoPickerHubFixture, APickGoesToTheIntakeAndATouchOutsideOrARotationOnlyCloses) {
    hub->showImagePicker();
    auto popover = hub->currentPopoverController();
    ASSERT_TRUE(popover && popover->isPopoverVisible());
    // The picker hangs below the bar's image button, within one point of its bottom edge.
    EXPECT_EQ(popover->arrowDirection(), PopoverArrowDirectionUp);
    const Rect button = bar->getActualFrameOfImageButton();
    EXPECT_NEAR(popover->popoverFrame().origin.y, button.origin.y + button.size.height, 1);
    settle();
    auto picker = hub->imagePickerController();
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->tiles().size(), 1u);
    // A tap inside the only tile picks it, closes the popover and drops the picker.
    fingers.tap(picker->tiles()[0]->convertPointToView({37, 37}, nullptr));
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_FALSE(hub->imagePickerController());
    settle();
    // The stored name is relative to the library folder.
    const auto stored = ToolsManager::sharedToolsManager().imageFileToAdd();
    ASSERT_TRUE(stored);
    EXPECT_TRUE(std::filesystem::exists(FilesUtils::getLibraryFolder() + "/" + *stored));

    ToolsManager::sharedToolsManager().setImageFileToAdd(std::nullopt);
    hub->showImagePicker();
    // A tap outside closes the picker and stores nothing, and so does a rotation. The final check
    // shows the intake stays empty.
    fingers.tap(Point{700, 1000}); // outside the picker
    EXPECT_FALSE(hub->currentPopoverController());
    EXPECT_FALSE(hub->imagePickerController());
    hub->showImagePicker();
    hub->willRotate();
    EXPECT_FALSE(hub->currentPopoverController());
    settle();
    EXPECT_FALSE(ToolsManager::sharedToolsManager().imageFileToAdd());
}

// The hub over a root view, with a sharing panel of the test's own
// destinations and a print controller that prints to a PDF.
class HubSharingTest : public sharing_test::RendererTest {
protected:
    HubSharingTest() {
        // Clears each row's sharer flag, so only the rows a test turns on take part.
        for (int row = 0; row < SharingChain::kStepCount; ++row) {
            UserDefaults::standardUserDefaults().removeObjectForKey(SharingViewController::sharerKey(row));
        }
        window->makeKeyAndVisible();
        SharingViewController::Services services;
        services.renderer = renderer;
        services.email = std::make_shared<EmailSharer>();
        services.dropBox = std::make_shared<ServiceSharer>("DropBox");
        services.evernote = std::make_shared<ServiceSharer>("Evernote");
        // Row order: email, images, iTunes, DropBox, Evernote, so row 2 is iTunes.
        services.destinations = {services.email, std::make_shared<ImagesSharer>(),
                                 std::make_shared<iTunesSharer>(), services.dropBox, services.evernote};
        // The network is always reachable and printing always available, so neither gates a run.
        services.reachability = Reachability::create([] { return true; });
        services.printingAvailable = [] { return true; };
        hub->setSharingServices(services);
        hub->setView(host);
        bar = View::create<PagesToolBar>(Rect(0, 0, 768, 44));
        host->addSubview(bar);
        hub->setPagesToolBar(bar);
        // One printer, and output goes to a PDF in the temporary folder, so printed pages can be
        // counted.
        hub->printController()->setPrinters([] { return std::vector<std::string>{"Office"}; });
        hub->printController()->setOutputPdfPath(out.path() + "/printed.pdf");
    }
    void choose(int count, int type) {
        // The count and type the sharing panel reads from user defaults.
        UserDefaults::standardUserDefaults().setInteger(count, SharingViewController::kCountKey);
        UserDefaults::standardUserDefaults().setInteger(type, SharingViewController::kTypeKey);
    }
    void tap(const View& view) {
        // Taps the view's centre in window coordinates, then settles.
        const Rect frame = view.convertRectToView(view.bounds(), nullptr);
        TouchSimulator(window).tap(
            {frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2});
        settle();
    }
    void tapPrintRow() {
        auto& table = *hub->sharingViewController()->tableView();
        // Section 1, row 0 is the print row.
        const Rect row = table.convertRectToView(table.rectForRowAtIndexPath({1, 0}), nullptr);
        TouchSimulator(window).tap({row.origin.x + row.size.width / 2, row.origin.y + row.size.height / 2});
        settle();
    }

    std::shared_ptr<PopoverManager> hub = PopoverManager::create();
    std::shared_ptr<PagesToolBar> bar;
    testing_support::TemporaryFolder out;
};

TEST_F(HubSharingTest, ShareRunsTheChainIntoDocumentsWithTheButtonDisabledUntilTheRunEnds) {
    makeNotebook(1, true);
    UserDefaults::standardUserDefaults().setBool(true, SharingViewController::sharerKey(2)); // iTunes
    choose(0, 0);
    hub->showSharingSettings();
    auto popover = hub->currentCustomPopover();
    ASSERT_TRUE(popover);
    const auto panel = hub->sharingViewController();
    EXPECT_EQ(popover->title(), "Sharing");
    const auto button = hub->shareButton();
    ASSERT_EQ(popover->rightButton(), button);
    // The Share button is 74 by 30, placed 30 points in from the popover's right edge at y 26.
    EXPECT_EQ(button->frame(), Rect(popover->bounds().size.width - 74 - 30, 26, 74, 30));
    EXPECT_EQ(button->currentTitle(), "Share");
    EXPECT_TRUE(button->isEnabled());
    // Pointed at the bar's share button.
    const Rect share = bar->getActualFrameOfSettingsButton();
    // The popover hangs from the bottom of the bar's settings button.
    EXPECT_EQ(popover->frame().origin.y, std::trunc(share.origin.y + share.size.height));

    sharing_test::NotificationRecorder events({"SharingFinished"});
    tap(*button);
    EXPECT_FALSE(hub->currentCustomPopover()) << "Share closes the popover";
    EXPECT_TRUE(hub->sharingViewController()->isSharing());
    // Reopening during the run keeps the same panel and shows Share disabled.
    hub->showSharingSettings();
    EXPECT_FALSE(hub->shareButton()->isEnabled()) << "a run is going on";
    EXPECT_EQ(hub->sharingViewController(), panel) << "the panel is kept";

    // After the preparation delay the run ends, reports SharingFinished and enables Share again.
    env.advance(SharingViewController::kPreparationDelay);
    settle();
    EXPECT_EQ(events.events(), std::vector<std::string>{"SharingFinished"});
    EXPECT_TRUE(hub->shareButton()->isEnabled());
    EXPECT_TRUE(std::filesystem::exists(FilesUtils::getDocumentsFolder() + "/Page 0 " + kStamp + ".jpg"));
}

TEST_F(HubSharingTest, PrintingPrintsEachArchivedPageOrThePdfsPagesAndReportsTheEnd) {
    struct Case {
        int count, type, pages, printed;
    };
    // printed is the page count the sheet offers and the PDF holds. With count 0 and type 1, two
    // pages print as one.
    for (const Case& c : {Case{1, 0, 3, 3}, Case{0, 1, 2, 1}, Case{1, 1, 2, 2}}) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " type " << c.type);
        makeNotebook(c.pages);
        choose(c.count, c.type);
        sharing_test::NotificationRecorder events({"SharingFinished"});
        hub->showSharingSettings();
        tapPrintRow();
        env.advance(SharingViewController::kPreparationDelay);
        finishRun();
        settle();
        // The sharing popover closes before the print sheet appears on the host.
        EXPECT_FALSE(hub->currentCustomPopover()) << "the sharing popover closes for the dialog";
        auto sheet = hub->printController()->sheet();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->superview(), host);
        EXPECT_EQ(sheet->pageCount(), c.printed);
        tap(*sheet->printButton());
        EXPECT_EQ(sharing_test::pdfPageCount(out.path() + "/printed.pdf"), c.printed);
        EXPECT_EQ(events.events(), std::vector<std::string>{"SharingFinished"});
        EXPECT_EQ(StatusBarOverlay::sharedOverlay()->message(), "Printing completed successfully");
    }

    // A dialog that ends without printing is reported as an error.
    makeNotebook(1);
    choose(0, 0);
    hub->showSharingSettings();
    tapPrintRow();
    env.advance(SharingViewController::kPreparationDelay);
    ASSERT_TRUE(hub->printController()->sheet());
    // Cancelling the sheet reports an error on the status bar overlay.
    hub->printController()->sheet()->cancelTouched();
    EXPECT_EQ(StatusBarOverlay::sharedOverlay()->message(), "Printing error");
}
