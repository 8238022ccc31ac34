#include "model/BlockerView.h"
#include "model/NotesManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Button.h"
#include "platform/ui/TouchSimulator.h"
#include "platform/ui/Window.h"
#include "shell/CustomPopover.h"
#include "shell/NoteCell.h"
#include "shell/PopoverManager.h"
#include "shell/QuestionVC.h"
#include "tests/support/TestEnvironment.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace scribora;
using namespace platform;

namespace {

struct HubFixture : ::testing::Test {
    testing_support::TestEnvironment env;
    std::shared_ptr<Window> window = Window::create(Rect(0, 0, 768, 1024));
    TouchSimulator fingers{window, [this](double s) { env.advance(s); }};
    std::shared_ptr<PopoverManager> hub = PopoverManager::create();

    HubFixture() {
        NotesManager::resetShared();
        window->makeKeyAndVisible();
        hub->setView(window);
    }
    ~HubFixture() override { NotesManager::resetShared(); }

    std::shared_ptr<NoteCell> cellFor(const std::shared_ptr<Note>& note) {
        auto cell = View::create<NoteCell>(1, std::string("CellID"));
        cell->setFrame(Rect(0, 44, 256, 331));
        window->addSubview(cell);
        cell->setUserData(note);
        cell->setEditing(true, false);
        return cell;
    }
    std::shared_ptr<QuestionVC> question() const {
        return std::dynamic_pointer_cast<QuestionVC>(hub->currentCustomPopover()->viewController());
    }
};

} // namespace

TEST_F(HubFixture, TheDeletionQuestionRemovesTheNotebookOnDelete) {
    auto& manager = NotesManager::sharedNotesManager();
    ASSERT_EQ(manager.notes().size(), 1u);
    auto cell = cellFor(manager.notes().front());
    cell->deleteButtonTouchSelector();
    ASSERT_TRUE(hub->currentCustomPopover());
    EXPECT_EQ(hub->currentCustomPopover()->title(), "\u0421onfirm deletion");
    EXPECT_EQ(hub->currentCustomPopover()->superview(), window);
    // The popover hangs below the button, its arrow at the anchor's middle.
    const Rect popover = hub->currentCustomPopover()->frame();
    const Rect arrow = hub->currentCustomPopover()->arrowView()->frame();
    EXPECT_GE(arrow.origin.x, 30);
    EXPECT_EQ(popover.size.width, question()->view()->frame().size.width + 60);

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
    cell->deleteButtonTouchSelector();
    EXPECT_NE(hub->currentCustomPopover(), first);
    EXPECT_FALSE(first->superview()); // the former one closed
    EXPECT_FALSE(first->blockerView()->superview());

    fingers.tap(Point{700, 1000}); // on the backdrop
    EXPECT_FALSE(hub->currentCustomPopover());
    EXPECT_EQ(manager.notes().size(), 1u);

    // Cancel closes too.
    cell->deleteButtonTouchSelector();
    question()->cancelButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_FALSE(hub->currentCustomPopover());
    EXPECT_EQ(manager.notes().size(), 1u);
}

TEST_F(HubFixture, EntryPointsWithoutContentShowNothingAndLogOneLine) {
    LogCapture logs;
    auto cell = cellFor(NotesManager::sharedNotesManager().notes().front());
    cell->deleteButtonTouchSelector();
    hub->showSettings();
    EXPECT_FALSE(hub->currentCustomPopover()); // the question closed, nothing new shown
    NotificationCenter::defaultCenter().postNotificationName("Show Tutorial");
    NotificationCenter::defaultCenter().postNotificationName("Show Tutorial");
    NotificationCenter::defaultCenter().postNotificationName("ShowFontPicker");
    NotificationCenter::defaultCenter().postNotificationName("HidePopOver");
    EXPECT_EQ(logs.count("Popover not available yet: settings"), 1u);
    EXPECT_EQ(logs.count("Popover not available yet: tutorial"), 2u);
    EXPECT_EQ(logs.count("Popover not available yet: font picker"), 1u);
    EXPECT_EQ(window->subviews().size(), 2u); // the message box and the cell
}

TEST_F(HubFixture, AnAnchorFarRightKeepsThePopoverInsideTheView) {
    auto popover = View::create<CustomPopover>(std::make_shared<QuestionVC>());
    const double c = popover->frame().size.width - 60;
    popover->presentPopoverFromRect(Rect(740, 100, 20, 20), window, CustomPopover::ArrowUp, false);
    const double aw = popover->arrowView()->frame().size.width;
    EXPECT_EQ(popover->frame().origin.x, std::trunc(768 - c + 5 - aw / 2 - 40));
    EXPECT_EQ(popover->frame().origin.y, 120);
    EXPECT_EQ(popover->frame().origin.x + popover->arrowView()->frame().origin.x + aw / 2, 750);
    EXPECT_EQ(popover->autoresizingMask(), unsigned(AutoresizingFlexibleLeftMargin));
}
