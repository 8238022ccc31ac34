/*
 * Tests the library's tool bar, search bar and search field against the shared notes manager,
 * which each test resets before and after. Each tool-bar button's handler must run only after edit
 * mode has been turned off. The search field's text, editing and right-view rects are checked for
 * a 300×29 field. The search bar must turn searching on and off, and its sort buttons must switch
 * the manager's sort order and search again.
 */
#include "model/NotesManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "shell/NotesToolBar.h"
#include "shell/SearchBar.h"
#include "shell/UICustomTextField.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace scribora;
using namespace platform;

namespace {

struct Recorder {
    std::vector<std::string> calls;
    // Tags each call with whether edit mode was still on when the handler ran, so a missing " in
    // edit mode" suffix proves the mode ended first.
    void record(const std::string& name) {
        calls.push_back(name + (NotesManager::sharedNotesManager().editNotesMode() ? " in edit mode" : ""));
    }
};

struct BarsFixture : ::testing::Test {
    testing_support::TestEnvironment env;
    // Reset at both ends so edit mode, searching and sort order do not carry over between tests.
    BarsFixture() { NotesManager::resetShared(); }
    ~BarsFixture() override { NotesManager::resetShared(); }
};

} // namespace

TEST_F(BarsFixture, EachBarButtonEndsEditModeBeforeItsHandler) {
    auto bar = View::create<NotesToolBar>();
    auto recorder = std::make_shared<Recorder>();
    bar->setStoreButtonTouchSelector(TargetAction<>(recorder, [](Recorder& r) { r.record("store"); }));
    bar->setAddButtonTouchSelector(TargetAction<>(recorder, [](Recorder& r) { r.record("add"); }));
    bar->setSettingsButtonTouchSelector(TargetAction<>(recorder, [](Recorder& r) { r.record("settings"); }));
    bar->setMoreButtonTouchSelector(TargetAction<>(recorder, [](Recorder& r) { r.record("more"); }));
    // Buttons are pressed in the same order as the setters above, so the recorded calls line up
    // with them.
    for (const auto& button :
         {bar->storeButton(), bar->createNoteButton(), bar->settingsButton(), bar->moreButton()}) {
        // Edit mode is turned back on before each press, so every button is tested starting from
        // edit mode.
        NotesManager::sharedNotesManager().setEditNotesMode(true);
        button->sendActionsForControlEvents(ControlEventTouchUpInside);
        EXPECT_FALSE(NotesManager::sharedNotesManager().editNotesMode());
    }
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"store", "add", "settings", "more"}));
    EXPECT_EQ(bar->titleLabel()->text(), "Scribora");

    // A target that is gone is not called, and nothing breaks.
    recorder.reset();
    bar->storeTouchSelector();
    const Rect settings = bar->getActualFrameOfSettingsButton();
    EXPECT_EQ(settings.size.height, 44);
    // The frame is in the bar's superview coordinates: the bar's x plus the button's x inside the
    // bar.
    EXPECT_EQ(settings.origin.x, bar->frame().origin.x + bar->settingsButton()->frame().origin.x);
}

TEST_F(BarsFixture, SearchFieldInsetsAndEditingState) {
    UICustomTextField field(Rect(0, 0, 300, 29));
    // The text rect starts at 30 and is 235 wide, leaving 35 points on the right; the 19-point
    // right view sits at 272 to 291, with 5 above and 5 below in the 29-point height.
    EXPECT_EQ(field.textRectForBounds(Rect(0, 0, 300, 29)), Rect(30, 0, 235, 29));
    EXPECT_EQ(field.editingRectForBounds(Rect(0, 0, 300, 29)), Rect(30, 0, 235, 29));
    EXPECT_EQ(field.rightViewRectForBounds(Rect(0, 0, 300, 29)), Rect(272, 5, 19, 19));

    auto bar = View::create<SearchBar>();
    auto& manager = NotesManager::sharedNotesManager();
    // Starting to edit turns searching on and always shows the right view; returning turns off
    // both.
    EXPECT_TRUE(bar->textFieldShouldBeginEditing(*bar->textField()));
    EXPECT_TRUE(manager.isSearching());
    EXPECT_EQ(bar->textField()->rightViewMode(), TextFieldViewMode::Always);
    EXPECT_TRUE(bar->textFieldShouldReturn(*bar->textField()));
    EXPECT_FALSE(manager.isSearching());
    EXPECT_EQ(bar->textField()->rightViewMode(), TextFieldViewMode::Never);
}

TEST_F(BarsFixture, SortButtonsSwitchTheOrderAndSearchAgain) {
    auto bar = View::create<SearchBar>();
    auto results = std::make_shared<std::vector<std::size_t>>();
    auto holder = std::make_shared<int>(0);
    bar->setSearchComplete(TargetAction<const SearchBar::Notes&>(
        holder, [results](int&, const SearchBar::Notes& notes) { results->push_back(notes.size()); }));
    auto& manager = NotesManager::sharedNotesManager();
    // Assert, because the rest of the test assumes the modified-date order (1) is the starting
    // one.
    ASSERT_EQ(manager.sortingType(), 1);
    EXPECT_TRUE(bar->dateModifiedSortButton()->isSelected());

    // Touching the button that is already selected changes nothing and runs no search.
    bar->touchSortButton(*bar->dateModifiedSortButton()); // already selected: nothing
    EXPECT_TRUE(results->empty());
    bar->touchSortButton(*bar->dateCreatedSortButton());
    EXPECT_EQ(manager.sortingType(), 0);
    EXPECT_TRUE(bar->dateCreatedSortButton()->isSelected());
    EXPECT_FALSE(bar->dateModifiedSortButton()->isSelected());
    EXPECT_EQ(*results, std::vector<std::size_t>{1}); // "Ideas", at once for empty text

    // A search whose answer is already queued is dropped when the field is emptied.
    bar->textField()->setText("zzz");
    bar->updateLabelUsingContentsOfTextField();
    bar->clearButtonTouchSelector();
    // Lets any queued answer arrive; only one count, the empty-text result of 1, is added.
    env.runUntilIdle();
    EXPECT_EQ(*results, (std::vector<std::size_t>{1, 1}));
}
