/*
 * Drives the notebook settings panel and the passcode panel the way a user would, through the
 * PanelsTest fixture: open the panel for a new or an existing notebook, type a title, pick a
 * category and a paper, then create, save or cancel. Each step is followed by settle(), so that
 * queued work and animations finish before anything is checked. Results are read back from the
 * registry's notes, from the names that postNames() reports, and from files on disk. Some tests
 * change pack install states in the shared InAppManager catalogue, and they set those states back
 * before they return.
 */
#include "editor/BlockerView.h"
#include "model/DownloadManager.h"
#include "model/InAppManager.h"
#include "model/InAppObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "shell/CategoryLabel.h"
#include "shell/HorizontalScrollView.h"
#include "shell/PaperItem.h"
#include "tests/shell/PanelsTestSupport.h"

#include <filesystem>
#include <fstream>

using namespace scribora;
using platform::Point;

namespace {

// Adds helpers on top of PanelsTest that name one user action each. The notePanel, manager, window
// and posts they use come from the base fixture.
class NotebookPanelsTest : public panels_test::PanelsTest {
protected:
    // A null note opens the panel in "New Notebook" mode, as the first test checks. settle() lets
    // the panel's opening animation and its first paper listing run to the end.
    void showNew() {
        manager->showSettingsViewForNote(nullptr);
        settle();
    }
    // The tap gives the title field focus first, so the dispatched text reaches it. The panel's
    // title rule still applies, so rejected text never appears in the field.
    void typeTitle(const std::string& text) {
        tap(*notePanel->titleTextField());
        window->dispatchText(text);
    }
    // Sets the strip's index directly, with no tap. settle() lets the listing of that category's
    // papers finish before the next check.
    void chooseCategory(int index) {
        notePanel->categoryScrollView()->setIndex(index);
        settle();
    }
    // at() throws on an index past the strip's items instead of reading beyond them.
    void choosePaper(int index) { tap(*notePanel->papersScrollView()->items().at(std::size_t(index))); }
    // Collects the paper strip's titles in on-screen order. The listing test compares them with
    // names taken from the thumbnail files.
    std::vector<std::string> stripTitles() const {
        std::vector<std::string> titles;
        for (const auto& item : notePanel->papersScrollView()->items()) {
            titles.push_back(item->title());
        }
        return titles;
    }
    // The first category whose pack is not installed, `besides` left out; -1 when none.
    int firstMissingCategory(int besides = -1) const {
        const auto& titles = notePanel->categoryScrollView()->dataProvider();
        for (std::size_t i = 0; i < titles.size(); ++i) {
            // Packs are looked up by the category's displayed title. A title with no catalogue
            // entry gives null, and that category is skipped.
            auto pack = InAppManager::sharedInAppManager()->getInAppObjectByTitle(titles[i]);
            if (pack && pack->state() == InAppObject::NotInstalled && int(i) != besides) {
                return int(i);
            }
        }
        return -1;
    }
    // Keeps only the last path component, so stored relative paths can be compared with absolute
    // paths from FilesUtils.
    static std::string fileName(const std::string& path) {
        return std::filesystem::path(path).filename().string();
    }
    // Takes the registry's first notebook, so the registry must already hold one. The title is
    // changed in place, and nullopt makes the notebook untitled.
    std::shared_ptr<Note> existingNote(std::optional<std::string> title) {
        auto note = registry().notes().front();
        note->setNoteTitle(std::move(title));
        return note;
    }
};

} // namespace

// A full create: type a title, tap the category strip, pick paper 1, then check the notes, the
// posts, the files and the remembered choices.
TEST_F(NotebookPanelsTest, CreateATitledNotebookOnAPaperOfTheSecondCategory) {
    const std::size_t before = registry().notes().size();
    showNew();
    EXPECT_EQ(notePanel->titleLabel()->text(), "New Notebook");
    EXPECT_EQ(notePanel->createButton()->currentTitle(), "Create");
    // A new panel dims whatever lies under it with a blocker view at alpha 0.4.
    EXPECT_NEAR(manager->blockerView()->alpha(), 0.4, 1e-9);
    typeTitle("Trip 2027");
    tap(*notePanel->categoryScrollView()->getItems()[2]); // the right slot: category 1
    // The tap only scrolls the strip. The category index changes once settle() lets the scroll
    // land.
    settle();
    EXPECT_EQ(notePanel->categoryIndex(), 1);
    choosePaper(1);
    tap(*notePanel->createButton());
    // NotesUpdate is posted during the Create tap itself. SettingsClosed follows only after
    // settle() lets the panel close, which also removes the blocker.
    EXPECT_EQ(postNames(), std::vector<std::string>{"NotesUpdate"})
        << "the registry announces a new notebook";
    settle();
    EXPECT_EQ(postNames(), (std::vector<std::string>{"NotesUpdate", "SettingsClosed"}));
    EXPECT_EQ(notePanel->superview(), nullptr);
    EXPECT_EQ(manager->blockerView(), nullptr);

    ASSERT_EQ(registry().notes().size(), before + 1);
    // The sorted list puts the new notebook first.
    auto created = registry().getSortedNotes().front();
    EXPECT_EQ(created->noteTitle(), std::optional<std::string>("Trip 2027"));
    EXPECT_EQ(created->categoryIndex(), 1);
    EXPECT_EQ(created->paperIndex(), 1);
    const auto papers = FilesUtils::getFilesListInCategory(1);
    const auto folder = std::filesystem::path(papers[1]).parent_path().filename().string();
    EXPECT_EQ(created->backgroundFile(), folder + "/" + fileName(papers[1]));
    EXPECT_EQ(created->backgroundThumbFile(),
              folder + "/" + fileName(FilesUtils::getThumbsFilesListInCategory(1)[1]));
    // The relative name must resolve to an absolute path that exists on disk.
    ASSERT_TRUE(created->backgroundFilePath());
    EXPECT_TRUE(std::filesystem::exists(*created->backgroundFilePath()));
    // The registry records the category and paper used by this create.
    EXPECT_EQ(registry().lastUsedCategory(), 1);
    EXPECT_EQ(registry().lastUsedPaper(), 1);
}

// Cancelling a new notebook must leave both the note list and the data folder's files untouched.
TEST_F(NotebookPanelsTest, CancelOfANewNotebookWritesNothing) {
    const std::size_t before = registry().notes().size();
    env.runUntilIdle(); // the first-run notebook's archive
    // A snapshot of the data folder, taken after the first-run archive is written, so that only
    // this test's writes could change it.
    const auto archives = FilesUtils::getAllFilesInFolder(FilesUtils::getDataFolder());
    showNew();
    typeTitle("Gone");
    // In this panel the view tagged 1 is the cancel control.
    tap(*notePanel->viewWithTag(1));
    settle();
    // Only SettingsClosed is posted. No NotesUpdate means nothing was stored.
    EXPECT_EQ(postNames(), std::vector<std::string>{"SettingsClosed"});
    EXPECT_EQ(registry().notes().size(), before);
    EXPECT_EQ(FilesUtils::getAllFilesInFolder(FilesUtils::getDataFolder()), archives);
}

TEST_F(NotebookPanelsTest, SavingAnUntitledExistingNotebookAddsNoSecondOne) {
    // An untitled existing notebook, so Save has to fill the title in.
    auto note = existingNote(std::nullopt);
    const std::size_t before = registry().notes().size();
    manager->showSettingsViewForNote(note);
    settle();
    // An existing notebook opens in edit mode, and its button reads "Save" instead of "Create".
    EXPECT_EQ(notePanel->titleLabel()->text(), "Edit Notebook");
    EXPECT_EQ(notePanel->createButton()->currentTitle(), "Save");
    tap(*notePanel->createButton());
    settle();
    EXPECT_EQ(registry().notes().size(), before);
    // Saving posts NotesUpdate with the edited notebook as its object, and no notebook is added.
    ASSERT_EQ(postNames(), (std::vector<std::string>{"NotesUpdate", "SettingsClosed"}));
    EXPECT_EQ(posts[0].second, note);
    // An untitled notebook is saved with NoteSettings::kUntitled, not with an empty title.
    EXPECT_EQ(note->noteTitle(), std::optional<std::string>(NoteSettings::kUntitled));
}

TEST_F(NotebookPanelsTest, CancelOfAnEditKeepsTitlePaperAndPasscodeEvenAfterAPasscodeWasSet) {
    auto note = existingNote("Keep");
    note->setCategoryIndex(0);
    note->setPaperIndex(2);
    // Kept so the check after Cancel can show that the background file was not rewritten.
    const std::string background = note->backgroundFile();
    manager->showSettingsViewForNote(note);
    EXPECT_EQ(notePanel->categoryIndex(), 0) << "indices come from the notebook at once";
    EXPECT_EQ(notePanel->paperIndex(), 2);
    settle();
    // The strip's selection appears only after settle(), unlike the indices above.
    EXPECT_TRUE(notePanel->papersScrollView()->items()[2]->isSelected());

    // The passcode panel replaces the notebook panel on the root view while a code is being set.
    tap(*notePanel->setPasscodeButton());
    settle();
    EXPECT_EQ(passcodePanel->superview(), root);
    EXPECT_EQ(notePanel->superview(), nullptr);
    // The code is entered twice, the second time to confirm it. The half-second settle lets the
    // panel move on to its confirm step.
    typeCode("1357");
    settle(0.5);
    typeCode("1357");
    settle();
    // After the confirmation the notebook panel comes back, holding only the stored form of the
    // code.
    EXPECT_EQ(notePanel->superview(), root);
    ASSERT_TRUE(notePanel->passcode());
    EXPECT_TRUE(Note::isStoredFormOfPasscode(*notePanel->passcode())) << "never the digits";
    EXPECT_TRUE(Note::passcodeMatchesStoredForm("1357", *notePanel->passcode()));
    EXPECT_EQ(notePanel->setPasscodeButton()->currentTitle(), "Turn Passcode Off");
    EXPECT_TRUE(notePanel->changePasscodeButton()->isEnabled());
    // The paper and the title change after the passcode was set, so Cancel has three pending edits
    // to throw away.
    choosePaper(0);
    typeTitle("Other");

    tap(*notePanel->viewWithTag(1));
    settle();
    // Cancel throws away the title, the paper and the passcode alike. The notebook's passcode
    // stays unset because a passcode is written only on Save.
    EXPECT_EQ(note->noteTitle(), std::optional<std::string>("Keep"));
    EXPECT_EQ(note->paperIndex(), 2);
    EXPECT_EQ(note->backgroundFile(), background);
    EXPECT_EQ(note->passcode(), std::nullopt);
}

TEST_F(NotebookPanelsTest, AnUnreadableThumbnailKeepsThePapersAligned) {
    const auto thumbs = FilesUtils::getThumbsFilesListInCategory(0);
    ASSERT_GE(thumbs.size(), 3u);
    // Overwrites thumbnail 1 with bytes that are not an image.
    std::ofstream(thumbs[1], std::ios::binary | std::ios::trunc) << "not an image";
    showNew();
    // The unreadable file still gets a strip item, so strip positions stay one-to-one with the
    // category's paper files.
    ASSERT_EQ(notePanel->papersScrollView()->items().size(), thumbs.size());
    // Only the unreadable item has a null image. Its neighbour loads as usual.
    EXPECT_TRUE(notePanel->papersScrollView()->dataProvider()[1].image.isNull());
    EXPECT_FALSE(notePanel->papersScrollView()->dataProvider()[2].image.isNull());
    choosePaper(2);
    tap(*notePanel->createButton());
    auto created = registry().getSortedNotes().front();
    // Choosing position 2 still stores paper 2 and thumbnail 2, because the unreadable file did
    // not shift the indices.
    EXPECT_EQ(fileName(created->backgroundFile()), fileName(FilesUtils::getFilesListInCategory(0)[2]));
    EXPECT_EQ(fileName(created->backgroundThumbFile()), fileName(thumbs[2]));
}

TEST_F(NotebookPanelsTest, OnlyTheLatestListingAnswersAndCreateWaitsForIt) {
    showNew();
    const std::size_t before = registry().notes().size();
    // Two selections in a row start two listings. Only the listing for category 2 may fill the
    // strip.
    notePanel->categorySelected(1);
    notePanel->categorySelected(2);
    notePanel->createButtonTouchSelector(); // listing still running: refused
    EXPECT_EQ(registry().notes().size(), before);
    settle();
    // Once settled, no listing is running and the panel sits on the later category.
    EXPECT_FALSE(notePanel->isListing());
    EXPECT_EQ(notePanel->categoryIndex(), 2);
    std::vector<std::string> expected;
    for (const auto& path : FilesUtils::getThumbsFilesListInCategory(2)) {
        // Drops the three-character prefix and everything from "_thumb" on, for example
        // "02_Lined_thumb.png" gives substr(3, 8 - 3) = "Lined".
        expected.push_back(fileName(path).substr(3, fileName(path).find("_thumb") - 3));
    }
    EXPECT_EQ(stripTitles(), expected);
}

TEST_F(NotebookPanelsTest, TitleRule) {
    struct Case {
        std::string replacement;
        bool accepted;
    };
    // Each case inserts text at position 0 of the empty title field. Letters, digits, a space,
    // Cyrillic letters and the empty string are accepted. A lone "!" and a leading "-" are
    // refused, "!" after letters is accepted, and the emoji is refused.
    const Case cases[] = {{"", true},   {"a", true},     {"7", true},   {" ", true},    {"Ж", true},
                          {"!", false}, {"Abc!?", true}, {"-x", false}, {"🙂", false}};
    showNew();
    for (const Case& c : cases) {
        EXPECT_EQ(
            notePanel->shouldChangeCharactersInRange(*notePanel->titleTextField(), {0, 0}, c.replacement),
            c.accepted)
            << c.replacement;
    }
    // Typing goes through the same check: the lone "!" leaves the field empty, while "Ok! fine" is
    // kept whole.
    typeTitle("!");
    EXPECT_EQ(notePanel->titleTextField()->text(), "");
    typeTitle("Ok! fine");
    EXPECT_EQ(notePanel->titleTextField()->text(), "Ok! fine");
}

TEST_F(NotebookPanelsTest, APackThatIsNotInstalledCoversTheStripUntilItIsDownloaded) {
    showNew();
    const auto& titles = notePanel->categoryScrollView()->dataProvider();
    const int missing = firstMissingCategory();
    ASSERT_GE(missing, 0);
    auto pack = InAppManager::sharedInAppManager()->getInAppObjectByTitle(titles[std::size_t(missing)]);
    chooseCategory(missing);
    // Choosing a category whose pack is not installed shows a cover reading "<title> Pack" over
    // the strip and makes its papers unselectable.
    EXPECT_FALSE(notePanel->packView()->isHidden());
    EXPECT_EQ(notePanel->packTitleLabel()->text(), titles[std::size_t(missing)] + " Pack");
    EXPECT_FALSE(notePanel->papersScrollView()->canSelect());
    const std::size_t before = registry().notes().size();
    // Create is refused while the chosen category's pack is not installed.
    notePanel->createButtonTouchSelector();
    EXPECT_EQ(registry().notes().size(), before);

    std::vector<int> states;
    // Records every status change of the pack. While it is downloading, the pack button must be
    // disabled.
    auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
        InAppObject::kStatusChangedNotification, [&](const platform::Notification&) {
            states.push_back(pack->state());
            if (pack->state() == InAppObject::Downloading) {
                EXPECT_FALSE(notePanel->packButton()->isEnabled());
            }
        });
    tap(*notePanel->packButton());
    // Polls in 0.1-second settles, at most 50 times, or 5 seconds of simulated time, until the
    // pack is installed.
    for (int i = 0; i < 50 && pack->state() != InAppObject::Installed; ++i) {
        settle(0.1);
    }
    ASSERT_EQ(pack->state(), InAppObject::Installed);
    // The first status change after the tap is Downloading.
    EXPECT_EQ(states.front(), InAppObject::Downloading);
    EXPECT_TRUE(notePanel->packView()->isHidden());
    EXPECT_TRUE(notePanel->papersScrollView()->canSelect());
    // Category labels sit one slot after their category index, so label missing + 1 turns white
    // once its pack is installed.
    EXPECT_EQ(notePanel->categoryScrollView()->getItems()[std::size_t(missing) + 1]->textColor(),
              platform::Color::white());
    tap(*notePanel->createButton());
    EXPECT_EQ(registry().notes().size(), before + 1);
    EXPECT_TRUE(std::filesystem::exists(*registry().getSortedNotes().front()->backgroundFilePath()));
    settle();
    pack->setState(InAppObject::NotInstalled); // the catalogue outlives this test's home
}

// The panel is made once and kept: a pack installed from the store while
// another category was chosen shows installed the next time it opens.
TEST_F(NotebookPanelsTest, APackInstalledFromTheStoreShowsInstalledInTheCategoryRowAtOnce) {
    showNew();
    const auto& titles = notePanel->categoryScrollView()->dataProvider();
    // Leaves out the category already chosen, so the pack gets installed while another category is
    // showing.
    const int missing = firstMissingCategory(notePanel->categoryIndex());
    ASSERT_GE(missing, 0);
    // The label is kept across the close and the reopen. This works because the panel, and with it
    // its labels, is reused.
    const auto label = notePanel->categoryScrollView()->getItems()[std::size_t(missing) + 1];
    EXPECT_EQ(label->textColor(), CategoryLabel::notInstalledColor());
    // Closes the panel the way its cancel does, so the next showNew() reopens the same panel.
    manager->cancelButtonTouchSelector();
    settle();

    auto pack = InAppManager::sharedInAppManager()->getInAppObjectByTitle(titles[std::size_t(missing)]);
    DownloadManager::sharedDownloadManager()->downloadItem(pack); // as the store's row does
    for (int i = 0; i < 50 && pack->state() != InAppObject::Installed; ++i) {
        settle(0.1);
    }
    ASSERT_EQ(pack->state(), InAppObject::Installed);
    showNew();
    // The same label is white again without anyone choosing its category.
    EXPECT_EQ(label->textColor(), platform::Color::white());
    settle();
    pack->setState(InAppObject::NotInstalled); // the catalogue outlives this test's home
}

// The title of a pack that is not installed sits in the cover's own row,
// centred on it, whole, for the longest title of the catalogue.
TEST_F(NotebookPanelsTest, APackTitleStaysInsideItsRowOnTheCover) {
    showNew();
    const auto& titles = notePanel->categoryScrollView()->dataProvider();
    // Picks the not-installed pack with the longest title. On a tie in length the earlier category
    // is kept, since the comparison is strict.
    int longest = -1;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        auto pack = InAppManager::sharedInAppManager()->getInAppObjectByTitle(titles[i]);
        if (pack && pack->state() == InAppObject::NotInstalled &&
            (longest < 0 || titles[i].size() > titles[std::size_t(longest)].size())) {
            longest = int(i);
        }
    }
    ASSERT_GE(longest, 0);
    chooseCategory(longest);
    const auto label = notePanel->packTitleLabel();
    ASSERT_EQ(label->text(), titles[std::size_t(longest)] + " Pack");
    const platform::Rect cover = notePanel->packView()->bounds();
    const platform::Rect row = label->frame();
    EXPECT_GE(row.minX(), cover.minX());
    EXPECT_LE(row.maxX(), cover.maxX());
    // The label's row is centred exactly on the cover, not only contained in it.
    EXPECT_DOUBLE_EQ(row.midX(), cover.midX());
    // The text is measured at the row's own size, so the whole title has to fit inside the row.
    const platform::Size text = label->sizeThatFits(row.size);
    EXPECT_LE(text.width, row.width()) << label->text();
    EXPECT_LE(text.height, row.height()) << label->text();
}

TEST_F(NotebookPanelsTest, ALockedNotebookAfterARestartOpensOnlyWithItsCode) {
    {
        auto note = existingNote("Diary");
        note->setPasscode(Note::storedFormOfPasscode("2468"));
        // The passcode is on disk once the store has settled.
        registry().storeNoteToDisk(note);
        settle();
    }
    // After the reset, registry() builds a fresh shared manager, so the notebook below can only
    // have come from what was stored.
    NotesManager::resetShared();
    std::shared_ptr<Note> diary;
    // Matches the notebook by title. If several match, the last one wins.
    for (const auto& note : registry().notes()) {
        if (note->noteTitle() == std::optional<std::string>("Diary")) {
            diary = note;
        }
    }
    ASSERT_TRUE(diary && diary->passcode());

    // This notification opens the passcode check for opening the notebook.
    platform::NotificationCenter::defaultCenter().postNotificationName("ShowPasscodeForNote", diary);
    settle();
    EXPECT_EQ(passcodePanel->superview(), root);
    EXPECT_EQ(passcodePanel->frame(), passcodePanel->frame().integral()) << "centred on whole numbers";
    // A wrong code posts nothing and shows the failure text.
    typeCode("1111");
    settle();
    EXPECT_TRUE(posts.empty());
    EXPECT_EQ(passcodePanel->failLabel()->text(), "Failed Passcode Attempt");
    typeCode("2468");
    settle();
    // The right code posts OpenNote for that notebook, then removes the panel and the blocker and
    // clears the note under check.
    ASSERT_EQ(postNames(), std::vector<std::string>{"OpenNote"});
    EXPECT_EQ(posts[0].second, diary);
    EXPECT_EQ(passcodePanel->superview(), nullptr);
    EXPECT_EQ(manager->blockerView(), nullptr);
    EXPECT_EQ(manager->noteToCheck(), nullptr);
}

TEST_F(NotebookPanelsTest, ACancelledCheckLeavesAnInertBackdropThatTheNextPanelTakesUp) {
    auto note = existingNote("Locked");
    note->setPasscode(Note::storedFormOfPasscode("1000"));
    platform::NotificationCenter::defaultCenter().postNotificationName("ShowPasscodeForNote", note);
    settle();
    // The view tagged 1 cancels the passcode check.
    tap(*passcodePanel->viewWithTag(1));
    settle();
    EXPECT_TRUE(posts.empty());
    auto backdrop = manager->blockerView();
    ASSERT_TRUE(backdrop);
    // The cancelled check leaves the blocker in place at alpha 0. At that alpha, hit tests pass
    // through it.
    EXPECT_EQ(backdrop->alpha(), 0);
    EXPECT_NE(window->hitTest(Point{5, 5}, nullptr), backdrop) << "at alpha 0 it takes no touches";

    manager->showSettingsViewForNote(nullptr);
    settle();
    // The next panel reuses the same blocker, which takes touches again once shown.
    EXPECT_EQ(manager->blockerView(), backdrop);
    EXPECT_EQ(window->hitTest(Point{5, 5}, nullptr), backdrop);
}

TEST_F(NotebookPanelsTest, APassedCheckFromTheUnlockButtonOpensTheNotebookPanel) {
    auto note = existingNote("Settings");
    note->setPasscode(Note::storedFormOfPasscode("5150"));
    // This variant of the check leads to the notebook's settings instead of opening the notebook.
    platform::NotificationCenter::defaultCenter().postNotificationName("ShowPasscodeForNoteSettings", note);
    settle();
    typeCode("5150");
    // Settled in two steps, so the check can close and the notebook panel can open afterwards.
    settle(0.5);
    settle(0.6);
    // Passing this check posts ShowSettingsForNote and opens the notebook panel for that notebook
    // in edit mode.
    ASSERT_EQ(postNames(), std::vector<std::string>{"ShowSettingsForNote"});
    EXPECT_EQ(notePanel->data(), note);
    EXPECT_EQ(notePanel->superview(), root);
    EXPECT_EQ(notePanel->titleLabel()->text(), "Edit Notebook");
    EXPECT_NEAR(manager->blockerView()->alpha(), 0.4, 1e-9);
}

TEST_F(NotebookPanelsTest, ChangingAndRemovingAPasscodeHandBackAStoredFormOrNone) {
    auto note = existingNote("Locked");
    note->setPasscode(Note::storedFormOfPasscode("1111"));
    manager->showSettingsViewForNote(note);
    settle();
    EXPECT_EQ(notePanel->setPasscodeButton()->currentTitle(), "Turn Passcode Off");

    // Changing the code asks for the old code first, then for the new one twice.
    tap(*notePanel->changePasscodeButton());
    settle();
    EXPECT_EQ(passcodePanel->infoLabel()->text(), "Enter old Passcode");
    typeCode("1111");
    settle(0.5);
    EXPECT_EQ(passcodePanel->infoLabel()->text(), "Enter new Passcode");
    typeCode("2222");
    settle(0.5);
    typeCode("2222");
    settle();
    // The panel now holds the stored form of the new code. The notebook itself is not written
    // until Save.
    ASSERT_TRUE(notePanel->passcode());
    EXPECT_TRUE(Note::passcodeMatchesStoredForm("2222", *notePanel->passcode()));
    EXPECT_EQ(notePanel->superview(), root);

    tap(*notePanel->setPasscodeButton()); // now "off": asks for the current code
    settle();
    typeCode("2222");
    settle();
    // Turning the code off, after the current code is entered, leaves no passcode. The change
    // button is disabled and the main button reads "Turn Passcode On" again.
    EXPECT_EQ(notePanel->passcode(), std::nullopt);
    EXPECT_EQ(notePanel->setPasscodeButton()->currentTitle(), "Turn Passcode On");
    EXPECT_FALSE(notePanel->changePasscodeButton()->isEnabled());

    tap(*notePanel->createButton());
    settle();
    EXPECT_EQ(note->passcode(), std::nullopt) << "written on Save";
}
