/*
 * Tests NoteCell both on its own and inside a grid. Helpers build solid 192x240 images, read an
 * image's centre pixel, and make notes with a chosen page count, lock and title. makeCell lays out
 * a lone 256x331 cell, and CellGridFixture fills a GridFixture's source with indices into its
 * notes, dequeuing or creating a NoteCell for each position. The tests cover several things: which
 * sheet image and edit buttons show for each note state, the layout geometry, thumbnails loaded in
 * the background, which stored paper paths are accepted, delete confirmation, posted events,
 * dragging, fade-in, and a rendered grid saved for inspection.
 */
#include "shell/NoteCell.h"

#include "model/FilesUtils.h"
#include "model/Note.h"
#include "model/Page.h"
#include "model/TarvelUtils.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/PageImageCell.h"
#include "tests/shell/GridTestSupport.h"

#include <QImage>
#include <filesystem>
#include <gtest/gtest.h>

using namespace scribora;
using namespace platform;
using grid_test::GridFixture;

namespace {

Image solid(const Color& color) {
    // Same 192x240 size as the page thumbnail in the layout test, at scale 1 and opaque, so a
    // single pixel identifies the colour.
    BitmapContext context({192, 240}, 1, Opacity::Opaque);
    context.fillRect(Rect(0, 0, 192, 240), color);
    return context.image();
}

QColor middleOf(const Image& image) {
    // The images are compared by their centre pixel only; a 192x240 image is read at (96, 120).
    const QImage pixels = image.qimage();
    return pixels.pixelColor(pixels.width() / 2, pixels.height() / 2);
}

std::shared_ptr<Note> makeNote(int pages, bool locked, const std::string& title = "Notes") {
    auto note = std::make_shared<Note>();
    // The loop adds pages − 1 pages, so pages 3 makes two createPage calls; for pages 0 the list
    // is emptied instead.
    for (int i = 1; i < pages; ++i) {
        note->createPage();
    }
    if (pages == 0) {
        note->setPages({});
    }
    if (locked) {
        note->setPasscode(Note::storedFormOfPasscode("1234"));
    }
    note->setNoteTitle(title);
    // The date label test compares against this creation date.
    note->setDateCreated(Date::now());
    return note;
}

std::shared_ptr<NoteCell> makeCell() {
    // "CellID" is the identifier the grid fixture's make callback dequeues by; the 256x331 frame
    // is what the layout test's centre (128, 165.5) comes from.
    auto cell = View::create<NoteCell>(1, std::string("CellID"));
    cell->setFrame(Rect(0, 0, 256, 331));
    cell->layoutIfNeeded();
    return cell;
}

// A library-like grid of notebooks in NoteCells.
struct CellGridFixture : GridFixture {
    std::vector<std::shared_ptr<Note>> notes;

    // The frame starts 44 points down, which the delete-anchor and page-frame tests add back when
    // they work out window coordinates.
    explicit CellGridFixture(int count, Rect frame = Rect(0, 44, 768, 980)) : GridFixture(0, frame) {
        for (int i = 0; i < count; ++i) {
            // Page counts cycle 1, 2, 3 and only index 1 is locked, so six notes have 1, 2, 3, 1,
            // 2, 3 pages.
            notes.push_back(makeNote(1 + i % 3, i == 1, "Notebook " + std::to_string(i)));
            // items hold indices into notes, and make maps each grid position through items to the
            // note it shows.
            source->items.push_back(i);
        }
        source->make = [this](QVColumnTableView& grid, int position) {
            auto cell = std::static_pointer_cast<NoteCell>(grid.dequeueReusableCellWithIdentifier("CellID"));
            if (!cell) {
                cell = View::create<NoteCell>(1, std::string("CellID"));
                // The selected background is cleared only when a cell is first created; a reused
                // cell already has it cleared.
                cell->setSelectedBackgroundView(nullptr);
            }
            // Type and user data are set on every call, so a reused cell never keeps the previous
            // notebook's settings.
            cell->setCellType(0);
            cell->setUserData(
                notes[static_cast<std::size_t>(source->items[static_cast<std::size_t>(position)])]);
            return cell;
        };
        grid->reloadData();
        layout();
        env.advance(1); // new notebooks have faded in
    }
    std::shared_ptr<NoteCell> cell(int position) {
        return std::static_pointer_cast<NoteCell>(grid->cellForPositionAtIndex(position));
    }
};

} // namespace

TEST(NoteCellTest, SheetFollowsPagesAndPasscode) {
    testing_support::TestEnvironment env;
    const struct {
        int pages;
        bool locked;
        const char* sheet;
    } cases[] = {
        {1, false, "1_paper.png"},
        {2, false, "3_papers.png"},
        {1, true, "1_paper_locked.png"},
        {3, true, "3_papers_locked.png"},
    };
    for (const auto& c : cases) {
        auto cell = makeCell();
        cell->setUserData(makeNote(c.pages, c.locked));
        cell->layoutIfNeeded();
        const Image expected = imageNamed(c.sheet);
        ASSERT_FALSE(expected.isNull()) << c.sheet;
        // Locked notes show their sheet through the passcode view and unlocked ones through the
        // placeholder.
        const auto& shown = c.locked ? cell->passcodeImageView() : cell->placeHolderView();
        EXPECT_FALSE(shown->isHidden()) << c.sheet;
        EXPECT_EQ(shown->image().size(), expected.size()) << c.sheet;
        // Bounds equal to the image size mean the sheet is drawn unscaled.
        EXPECT_EQ(shown->bounds().size, expected.size()) << c.sheet;
        EXPECT_EQ(middleOf(shown->image()), middleOf(expected)) << c.sheet;
        // A locked note also hides the page and paper views, so nothing of its pages shows.
        EXPECT_EQ(cell->placeHolderView()->isHidden(), c.locked);
        EXPECT_EQ(cell->pageImageView()->isHidden(), c.locked);
        EXPECT_EQ(cell->paperImageView()->isHidden(), c.locked);
    }
}

TEST(NoteCellTest, LayoutOfSheetThumbnailsLabelsAndMark) {
    testing_support::TestEnvironment env;
    auto cell = makeCell();
    auto note = makeNote(1, false, "Ideas");
    cell->setUserData(note);
    cell->setEditing(true, false);
    cell->layoutIfNeeded();
    const Rect sheet = cell->getPaperFrame();
    EXPECT_EQ(sheet.center(), (Point{128, 165.5}));
    // The thumbnail sits 9 points right and 2 down inside the sheet and is 192x240.
    const Rect thumb(sheet.origin.x + 9, sheet.origin.y + 2, 192, 240);
    EXPECT_EQ(cell->pageImageView()->frame(), thumb);
    EXPECT_EQ(cell->paperImageView()->frame(), thumb);
    EXPECT_EQ(PageImageCell::getActualFrameForPageImageView(*cell), thumb);
    // Both labels span the full 256-point cell width: the title starts 5 points below the sheet
    // and the date 20 points below the title.
    EXPECT_EQ(cell->titleLabel()->frame(), Rect(0, sheet.maxY() + 5, 256, 20));
    EXPECT_EQ(cell->dateLabel()->frame(), Rect(0, sheet.maxY() + 25, 256, 20));
    EXPECT_EQ(cell->titleLabel()->text(), "Ideas");
    EXPECT_EQ(cell->dateLabel()->text(), TarvelUtils::getActualDateStringFromDate(*note->dateCreated()));
    EXPECT_FALSE(cell->touchButton()->isHidden());
    // The touch button's bottom edge lines up with the thumbnail's, and it is centred on the
    // thumbnail horizontally.
    EXPECT_EQ(cell->touchButton()->frame().maxY(), thumb.maxY());
    EXPECT_EQ(cell->touchButton()->center().x, thumb.midX());
    ASSERT_TRUE(cell->deleteButton() && cell->settingsButton());
    EXPECT_EQ(cell->deleteButton()->center(), (Point{32, 45}));
    EXPECT_EQ(cell->settingsButton()->center(), sheet.center());
    for (const auto& [label, size] : {std::pair{cell->titleLabel(), 18.0}, {cell->dateLabel(), 12.0}}) {
        EXPECT_EQ(label->font().name(), "Helvetica-Bold");
        EXPECT_EQ(label->font().pointSize(), size);
        EXPECT_EQ(label->textColor(), Color::white());
        EXPECT_EQ(label->shadowColor(), Color::fromRGBA(0.35546875, 0.234375, 0.13671875, 1));
        EXPECT_EQ(label->shadowOffset(), (Size{1, 1}));
        EXPECT_EQ(label->textAlignment(), TextAlignment::Center);
        EXPECT_FALSE(label->isUserInteractionEnabled());
    }
    cell->setEditing(false, false);
    EXPECT_TRUE(cell->touchButton()->isHidden());
    // Leaving edit mode destroys the three edit buttons, but the touch button is only hidden.
    EXPECT_FALSE(cell->deleteButton() || cell->settingsButton() || cell->unlockButton());
}

TEST(NoteCellTest, EditButtonsByItemAndCellType) {
    testing_support::TestEnvironment env;
    // Reset before and after, so this test neither sees nor leaves the shared manager state of
    // other tests.
    NotesManager::resetShared();
    const struct {
        const char* name;
        NoteCell::UserData data;
        int cellType;
        bool settings, unlock, remove;
    } cases[] = {
        {"notebook", makeNote(1, false), 0, true, false, true},
        {"locked notebook", makeNote(1, true), 0, false, true, true},
        {"page", std::make_shared<Page>(), 0, false, false, true},
        {"tutorial", makeNote(1, false), 1, false, false, false},
    };
    for (const auto& c : cases) {
        auto cell = makeCell();
        cell->setUserData(c.data);
        cell->setCellType(c.cellType);
        cell->setEditing(true, false);
        EXPECT_EQ(cell->settingsButton() != nullptr, c.settings) << c.name;
        EXPECT_EQ(cell->unlockButton() != nullptr, c.unlock) << c.name;
        EXPECT_EQ(cell->deleteButton() != nullptr, c.remove) << c.name;
    }
    NotesManager::resetShared();
}

// Only the last two parts of a stored path are looked up under the in-app folder, and ".." parts
// or a single part are refused.
TEST(NoteCellTest, PaperPathsTakeOnlyTheirLastTwoCleanParts) {
    testing_support::TestEnvironment env;
    const std::string folder = FilesUtils::getInAppFolder() + "/01_Lines";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(
        solid(Color::fromRGBA(0, 0, 1, 1)).qimage().save(QString::fromStdString(folder + "/thumb.png")));
    const struct {
        const char* stored;
        bool shown;
    } cases[] = {
        {"01_Lines/thumb.png", true},
        {"/var/mobile/Apps/X/Library/InApp/01_Lines/thumb.png", true}, // stored on another device
        {"thumb.png", false},
        {"01_Lines/../thumb.png", false},
        {"../../01_Lines/..", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // With no pages, any image that shows can only be the paper.
        auto note = makeNote(0, false);
        note->setBackgroundThumbFile(c.stored);
        auto cell = makeCell();
        cell->setUserData(note);
        // Thumbnails load in the background, so results appear only once the environment is idle.
        env.runUntilIdle();
        EXPECT_EQ(!cell->paperImageView()->image().isNull(), c.shown) << c.stored;
        EXPECT_TRUE(cell->pageImageView()->image().isNull()) << c.stored; // no pages: no page thumbnail
    }
}

TEST(NoteCellTest, ThumbnailsLoadInTheBackgroundAndOnlyForTheNotebookShown) {
    testing_support::TestEnvironment env;
    auto red = makeNote(1, false);
    red->pages().front()->setPageImage(solid(Color::fromRGBA(1, 0, 0, 1)));
    auto blue = makeNote(1, false);
    blue->pages().front()->setPageImage(solid(Color::fromRGBA(0, 0, 1, 1)));
    env.runUntilIdle();
    auto cell = makeCell();
    cell->setUserData(red);
    EXPECT_TRUE(cell->pageImageView()->image().isNull()); // not read on the main thread
    // Blue in the centre afterwards means the red load's result was dropped when it finished for a
    // cell that had moved on.
    cell->setUserData(blue);                              // reused before the first read ended
    env.runUntilIdle();
    ASSERT_FALSE(cell->pageImageView()->image().isNull());
    EXPECT_EQ(middleOf(cell->pageImageView()->image()), QColor(0, 0, 255));
    EXPECT_EQ(middleOf(cell->getPageImage()).blue(), 255);
    // Reused for another notebook: none of the old pictures while the new ones load.
    cell->setUserData(makeNote(1, false));
    EXPECT_TRUE(cell->pageImageView()->image().isNull());
    env.runUntilIdle();
}

TEST(NoteCellTest, DeleteAsksWithAnAnchorThatFollowsTheScrollAndOkRemovesThatNotebook) {
    CellGridFixture f(12);
    auto& manager = NotesManager::sharedNotesManager();
    for (const auto& note : f.notes) {
        // Each addNewNote happens a second apart.
        f.env.advance(1); // distinct identifiers
        manager.addNewNote(note);
    }
    std::vector<NotificationDictionary> questions;
    auto token = NotificationCenter::defaultCenter().addObserverForName(
        "ShowQuestionPopup", [&](const Notification& n) { questions.push_back(n.object.asDictionary()); });
    f.grid->setEditing(true);
    // The first question is asked before scrolling and records the unscrolled anchor.
    f.cell(3)->deleteButtonTouchSelector();
    f.grid->setContentOffset({0, 300});
    f.layout();
    auto cell = f.cell(3);
    // The point goes from the cell into the grid and then into the window, so the tap lands on the
    // button at its scrolled position.
    f.fingers.tap(f.grid->convertPointToView(
        cell->convertPointToView(cell->deleteButton()->center(), f.grid.get()), nullptr));
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].at("Frame").asString(), stringFromRect(Rect(14, 44 + 332 + 24, 36, 36)));
    // The second anchor is the first one moved up by the 300-point scroll, with the same x and
    // size.
    EXPECT_EQ(questions[1].at("Frame").asString(), stringFromRect(Rect(14, 44 + 332 + 24 - 300, 36, 36)));
    EXPECT_EQ(questions[1].at("Selector").asString(), "okSelector");
    auto target = questions[1].at("Target").asObject<NoteCell>();
    ASSERT_EQ(target, cell);
    const auto asked = f.notes[3];
    // The library reloads and the cell shows another notebook before OK.
    cell->setUserData(f.notes[5]);
    f.grid->reloadData();
    f.layout();
    // OK removes the notebook that was asked about (notes[3]), not the one the cell shows now
    // (notes[5]).
    target->okSelector();
    const auto& left = manager.notes();
    EXPECT_EQ(std::count(left.begin(), left.end(), asked), 0);
    EXPECT_EQ(std::count(left.begin(), left.end(), f.notes[5]), 1);
    const std::size_t count = left.size();
    target->okSelector(); // a second OK has nothing left to remove
    EXPECT_EQ(manager.notes().size(), count);
}

TEST(NoteCellTest, ButtonsPostTheirEvents) {
    CellGridFixture f(3);
    std::vector<std::pair<std::string, const void*>> posted;
    std::vector<ObserverToken> tokens;
    // ShowPasscodeForNote is observed only to prove the unlock button does not post it.
    for (const char* name : {"ShowSettingsForNote", "ShowPasscodeForNoteSettings", "ShowPasscodeForNote"}) {
        tokens.push_back(NotificationCenter::defaultCenter().addObserverForName(
            name, [&posted, name](const Notification& n) {
                // The object's identity is stored so it can be compared with the note's raw
                // pointer.
                posted.emplace_back(name, n.object.objectIdentity());
            }));
    }
    f.grid->setEditing(true);
    auto tapButton = [&](int position, const std::shared_ptr<Button>& button) {
        ASSERT_TRUE(button);
        f.fingers.tap(
            button->convertPointToView(Point{button->bounds().midX(), button->bounds().midY()}, nullptr));
        f.env.advance(0.5);
        (void)position;
    };
    tapButton(0, f.cell(0)->settingsButton());
    tapButton(1, f.cell(1)->unlockButton());
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0], (std::pair<std::string, const void*>{"ShowSettingsForNote", f.notes[0].get()}));
    // notes[1] is the locked one, so its cell has the unlock button instead of settings.
    EXPECT_EQ(posted[1],
              (std::pair<std::string, const void*>{"ShowPasscodeForNoteSettings", f.notes[1].get()}));
    EXPECT_TRUE(f.delegate->selected.empty() || f.grid->isEditing());
}

TEST(NoteCellTest, InEditModeATapOnTheTitleEndsEditModeAndOneOnThePaperDoesNot) {
    CellGridFixture f(3);
    int changes = 0;
    auto token = NotificationCenter::defaultCenter().addObserverForName(
        "NotesEditModeChanged", [&](const Notification&) { ++changes; });
    f.grid->setEditing(true);
    auto cell = f.cell(2);
    const Rect sheet = cell->getPaperFrame();
    // The offset keeps the tap on the paper and off the settings button, which sits at the sheet's
    // centre.
    f.fingers.tap(cell->convertPointToView(Point{sheet.midX() + 40, sheet.midY() + 60}, nullptr));
    EXPECT_EQ(changes, 0);
    f.env.advance(0.5); // the dropped cell has settled
    f.fingers.tap(cell->convertPointToView(cell->titleLabel()->center(), nullptr));
    EXPECT_EQ(changes, 1);
}

TEST(NoteCellTest, ADraggedNotebookIsDroppedAndTheSourceTold) {
    CellGridFixture f(6);
    // Entering edit mode by holding, then a new touch drags.
    const Point first{f.centerOf(0).x, f.centerOf(0).y + 80}; // on the paper, below the settings button
    f.fingers.longPress(first, 0.8);
    ASSERT_TRUE(f.grid->isEditing());
    const int finger = f.fingers.down(first);
    // The lift waits for the next turn of the run loop, so cellBeingMoved is set only after this
    // step.
    f.env.advance(0);
    ASSERT_TRUE(f.grid->cellBeingMoved());
    f.fingers.move(finger, Point{f.centerOf(4).x, f.centerOf(4).y + 80});
    f.fingers.up(finger); // lands on the dragged cell itself
    EXPECT_EQ(f.grid->cellBeingMoved(), nullptr);
    // The source is told exactly one move, from position 0 to 4, and the cell at 4 then shows the
    // dragged notebook.
    EXPECT_EQ(f.source->moves, (std::vector<std::pair<int, int>>{{0, 4}}));
    EXPECT_FALSE(f.grid->isTracking());
    EXPECT_EQ(f.cell(4)->note(), f.notes[0]);
}

TEST(NoteCellTest, ANewNotebookFadesInOnce) {
    CellGridFixture f(0);
    auto fresh = makeNote(1, false);
    fresh->setIsNewly(true);
    f.notes.push_back(fresh);
    f.source->items.push_back(0);
    f.grid->reloadData();
    f.layout();
    EXPECT_TRUE(f.cell(0)->hasAnimations());
    // The flag is already cleared when the cell first appears, before the fade finishes, so a
    // second reload does not fade in again.
    EXPECT_FALSE(fresh->isNewly());
    f.env.advance(1);
    f.grid->reloadData();
    f.layout();
    EXPECT_FALSE(f.cell(0)->hasAnimations());
}

TEST(NoteCellTest, PageImageFrameOfACellInTheGrid) {
    CellGridFixture f(12);
    f.grid->setContentOffset({0, 300});
    f.layout();
    auto cell = f.cell(4);
    const Rect paper = cell->getPaperFrame();
    const Rect cellFrame = cell->frame();
    // For example, with a paper origin of (px, py), the result is (cellX + px + 9, 44 + cellY + py
    // + 2 − 300): the grid's origin and the thumbnail offset are added and the scroll is
    // subtracted.
    EXPECT_EQ(PageImageCell::getActualFrameForCell(*cell, *f.grid),
              Rect(cellFrame.origin.x + paper.origin.x + 9,
                   44 + cellFrame.origin.y + paper.origin.y + 2 - 300, 192, 240));
}

// Renders a library of a few notebooks (papers, thumbnails, a locked one,
// one lifted in edit mode) for a person to look at under <build>/look.
TEST(NoteCellTest, RendersALibraryOfNotebooks) {
    // Starts at y 0 so the grid covers the whole rendered window.
    CellGridFixture f(0, Rect(0, 0, 768, 1024));
    const std::string folder = FilesUtils::getInAppFolder() + "/01_Lines";
    std::filesystem::create_directories(folder);
    BitmapContext paper({192, 240}, 1, Opacity::Opaque);
    paper.fillRect(Rect(0, 0, 192, 240), Color::fromRGBA(0.99, 0.98, 0.94, 1));
    // Ruled lines every 18 points from y 30 give 12 lines, at 30, 48, … 228.
    for (int y = 30; y < 240; y += 18) {
        paper.fillRect(Rect(8, y, 176, 1), Color::fromRGBA(0.6, 0.7, 0.85, 1));
    }
    ASSERT_TRUE(paper.image().qimage().save(QString::fromStdString(folder + "/thumb.png")));
    for (int i = 0; i < 5; ++i) {
        auto note = makeNote(1 + i % 3, i == 1, i == 0 ? "Ideas" : "Notebook " + std::to_string(i));
        note->setBackgroundThumbFile("01_Lines/thumb.png");
        BitmapContext ink({192, 240}, 1, Opacity::Transparent);
        // Each notebook's two strokes sit 20 points lower per index, so every thumbnail differs.
        ink.fillRect(Rect(20, 40 + 20 * i, 120, 6), Color::fromRGBA(0.1, 0.2, 0.6, 1));
        ink.fillRect(Rect(20, 70 + 20 * i, 90, 6), Color::fromRGBA(0.1, 0.2, 0.6, 1));
        note->pages().front()->setPageImage(ink.image());
        f.notes.push_back(note);
        f.source->items.push_back(i);
    }
    f.window->setBackgroundColor(Color::fromRGBA(0.42, 0.3, 0.2, 1));
    f.grid->setBackgroundColor(Color::clear());
    f.grid->reloadData();
    f.layout();
    f.env.runUntilIdle();
    f.grid->setEditing(true);
    // In edit mode, a finger held on cell 4 and moved 30 right and 20 down lifts it, and it stays
    // lifted while the frame renders.
    const int finger = f.fingers.down(f.centerOf(4));
    f.env.advance(0);
    f.fingers.move(finger, Point{f.centerOf(4).x + 30, f.centerOf(4).y + 20});
    f.env.advance(1);
    BitmapContext frame({768, 1024}, 1, Opacity::Opaque);
    f.window->renderFrame(frame);
    const QImage pixels = frame.image().qimage();
    // The thumbnail's ink shows on the first notebook's paper.
    const Rect ink = PageImageCell::getActualFrameForCell(*f.cell(0), *f.grid);
    // Point (60, 43) falls inside notebook 0's first stroke (x 20–140, y 40–46), whose red of 0.1
    // is far below the paper's 0.99.
    EXPECT_LT(
        pixels.pixelColor(static_cast<int>(ink.origin.x) + 60, static_cast<int>(ink.origin.y) + 43).red(),
        80);
    std::filesystem::create_directories(testing_support::buildDir() + "/look");
    pixels.save(QString::fromStdString(testing_support::buildDir() + "/look/library-grid.png"));
    f.fingers.up(finger);
}
