/*
 * Exercises the notebook registry: first-start setup of an Ideas notebook, sorting, adding and
 * removing notebooks with their archives, timed auto-save, and removal of library files that no
 * archive names. Archive and file writes run on a shared storage queue, so checks on disk follow
 * settle(). Two cases hold that queue with a locked mutex to show that an archive waits for
 * thumbnails queued before it and that a deletion waits for an earlier save. Most cases write the
 * FirstRun marker first, so create() skips making Ideas. ArchivedFiles is driven directly at the
 * end to show which library files go.
 */
#include "model/NotesManager.h"
#include "model/FilesUtils.h"
#include "model/LibraryFiles.h"
#include "model/Note.h"
#include "model/Page.h"
#include "model/StorageQueue.h"
#include "model/StoreElement.h"
#include "platform/foundation/DateEnvironment.h"
#include "platform/foundation/ScreenBlock.h"
#include "platform/foundation/StringFormat.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/model/ModelTestSupport.h"

#include <filesystem>

using namespace scribora;
using namespace model_test;
namespace fs = std::filesystem;

namespace {

// Adds to ModelTest the library path FilesUtils reports, a paper folder like the one the unpacked
// packs leave, elements placed on a page, and notebooks dated by seconds.
class NotesManagerTest : public ModelTest {
protected:
    std::string library() const { return FilesUtils::getLibraryFolder(); }

    // A paper folder with two categories, as the unpacked packs leave it.
    void makePaperFolder() {
        // The basic category gets a plain paper with @2x and _thumb variants plus a lined paper;
        // the education folder stays empty.
        const std::string inApp = FilesUtils::getInAppFolder();
        for (const char* folder : {"01_Basic", "02_Education"}) {
            fs::create_directories(inApp + "/" + folder);
        }
        for (const char* file : {"01_Plain.png", "01_Plain@2x.png", "01_Plain_thumb.png", "02_Lined.png",
                                 "02_Lined_thumb.png"}) {
            writeFile(inApp + "/01_Basic/" + file, "png");
        }
    }

    // A painting (content: a snapshot to copy) or a picture (a file name) on the page.
    static std::shared_ptr<StoreElement> addElement(Page& page, StoreElement::Type type,
                                                    ElementContent content) {
        auto element = std::make_shared<StoreElement>();
        element->setElementType(type);
        element->setElementContent(std::move(content));
        // The element is added after its type and content are set. It is returned so that its
        // stored file name can be read later.
        page.addElement(element);
        return element;
    }

    std::shared_ptr<Note> noteCreatedAt(double seconds, const char* title) {
        auto note = std::make_shared<Note>();
        note->setNoteTitle(std::string(title));
        // Setting the creation date also sets noteID, so each notebook built here has a known
        // identifier and archive path.
        note->setDateCreated(platform::Date::dateWithTimeIntervalSince1970(seconds));
        return note;
    }
};

} // namespace

TEST_F(NotesManagerTest, FirstStartMakesIdeasOnTheFirstPaperAndLaterStartsDoNot) {
    // Papers exist before the first create(). Ideas therefore takes the plain paper and its _thumb
    // file, not the @2x variant or the lined paper.
    makePaperFolder();
    auto first = NotesManager::create();
    EXPECT_TRUE(first->firstRun());
    // The marker's presence is what makes the second create() skip Ideas; removing it below brings
    // a first run back.
    EXPECT_TRUE(fs::exists(library() + "/FirstRun"));
    ASSERT_EQ(first->notes().size(), 1u);
    auto ideas = first->notes().front();
    EXPECT_EQ(ideas->noteTitle().value_or(""), "Ideas");
    EXPECT_EQ(ideas->backgroundFile(), "01_Basic/01_Plain.png");
    EXPECT_EQ(ideas->backgroundThumbFile(), "01_Basic/01_Plain_thumb.png");
    EXPECT_EQ(first->currentNote(), ideas);
    settle();
    // Ideas reaches its archive only once queued work has run.
    EXPECT_TRUE(fs::exists(NotesManager::archivePathForNote(*ideas)));
    // The first start turns auto-save on. The false set next survives the second start, so only a
    // first start sets it.
    EXPECT_TRUE(platform::UserDefaults::standardUserDefaults().boolForKey("AutoSaveEnabled"));

    platform::UserDefaults::standardUserDefaults().setBool(false, "AutoSaveEnabled");
    auto second = NotesManager::create();
    EXPECT_FALSE(second->firstRun());
    EXPECT_EQ(second->notes().size(), 1u);
    // A later start loads the stored notebook but opens none.
    EXPECT_FALSE(second->currentNote());
    EXPECT_FALSE(platform::UserDefaults::standardUserDefaults().boolForKey("AutoSaveEnabled"));

    // Without the marker another "Ideas" joins the stored notebooks.
    env.advance(1);
    fs::remove(library() + "/FirstRun");
    auto third = NotesManager::create();
    settle();
    EXPECT_TRUE(third->firstRun());
    EXPECT_EQ(third->notes().size(), 2u);
}

TEST_F(NotesManagerTest, FirstStartWithoutPapersStillMakesTheNotebook) {
    auto manager = NotesManager::create();
    ASSERT_EQ(manager->notes().size(), 1u);
    EXPECT_EQ(manager->notes().front()->backgroundFile(), "");
    EXPECT_EQ(manager->notes().front()->backgroundThumbFile(), "");
}

TEST_F(NotesManagerTest, SortsNewestFirstByTheChosenDateWithUndatedLast) {
    writeFile(library() + "/FirstRun", "");
    auto manager = NotesManager::create();
    auto a = noteCreatedAt(1000, "a"), b = noteCreatedAt(2000, "b"), c = noteCreatedAt(3000, "c");
    // Only a has a modified date that outlasts setDateCreated.
    a->setDateModified(platform::Date::dateWithTimeIntervalSince1970(9000)); // closed last
    manager->addNewNote(a);
    manager->addNewNote(b);
    manager->addNewNote(c);
    // addNewNote dates them now; put the test's dates back.
    a->setDateCreated(platform::Date::dateWithTimeIntervalSince1970(1000));
    // setDateCreated also resets the modified date, so a's 9000 has to be set again after it. b
    // and c keep modified dates of 2000 and 3000.
    a->setDateModified(platform::Date::dateWithTimeIntervalSince1970(9000));
    b->setDateCreated(platform::Date::dateWithTimeIntervalSince1970(2000));
    c->setDateCreated(platform::Date::dateWithTimeIntervalSince1970(3000));

    auto titles = [&] {
        std::string out;
        for (const auto& note : manager->getSortedNotes()) {
            out += note->noteTitle().value_or("-");
        }
        return out;
    };
    // The default order is by modified date, newest first: a at 9000, then c at 3000, then b at
    // 2000.
    EXPECT_EQ(titles(), "acb");
    // Type 0 orders by creation date: 3000, 2000, 1000 gives "cba".
    manager->setSortingType(0);
    EXPECT_EQ(titles(), "cba");
    // A notebook without the date sorts after every dated one.
    a->setDateModified(std::nullopt);
    // Back on type 1 with a undated, the order is c at 3000, b at 2000, then a.
    manager->setSortingType(1);
    EXPECT_EQ(titles(), "cba");
    EXPECT_EQ(manager->notes().front(), a); // the registry's own order is kept
}

TEST_F(NotesManagerTest, AddAndRemoveWriteAndDeleteOnlyTheArchive) {
    writeFile(library() + "/FirstRun", "");
    auto manager = NotesManager::create();
    NotificationRecorder recorder({"NotesUpdate"});

    auto note = std::make_shared<Note>();
    // addNewNote dates the notebook by the current clock, which sets its noteID. It also makes the
    // notebook current and posts NotesUpdate carrying the note itself.
    manager->addNewNote(note);
    ASSERT_TRUE(note->dateCreated());
    EXPECT_DOUBLE_EQ(note->noteID(), note->dateCreated()->timeIntervalSince1970());
    const std::string archive = NotesManager::archivePathForNote(*note);
    settle();
    EXPECT_TRUE(fs::exists(archive));
    // The archive is in the data folder, named by noteID printed with %f, which gives six
    // decimals.
    EXPECT_EQ(archive,
              platform::stringWithFormat("%s/%f", FilesUtils::getDataFolder().c_str(), note->noteID()));
    EXPECT_EQ(manager->currentNote(), note);
    ASSERT_EQ(recorder.posts.size(), 1u);
    EXPECT_EQ(recorder.posts[0].object.asObject<Note>(), note);

    // An unrelated library file shows that removal deletes only the archive.
    const std::string thumb = library() + "/keep-me";
    writeFile(thumb, "x");
    manager->removeNote(note);
    settle();
    EXPECT_FALSE(fs::exists(archive));
    EXPECT_TRUE(fs::exists(thumb));
    EXPECT_FALSE(manager->currentNote());
    EXPECT_TRUE(manager->notes().empty());
    ASSERT_EQ(recorder.posts.size(), 2u);
    // The removal's NotesUpdate carries no object.
    EXPECT_TRUE(recorder.posts[1].object.isNone());

    // A failed deletion is logged; the notebook still leaves the list.
    auto ghost = noteCreatedAt(42, "ghost");
    // ghost was never added or written, so deleting its archive fails; NotesUpdate still posts,
    // making three posts in all.
    manager->removeNote(ghost);
    settle();
    EXPECT_TRUE(log.contains("Can't delete data to disk..."));
    EXPECT_EQ(recorder.posts.size(), 3u);
}

TEST_F(NotesManagerTest, AFailedArchiveWriteIsLoggedAndShown) {
    writeFile(library() + "/FirstRun", "");
    auto manager = NotesManager::create();
    NotificationRecorder recorder({"ShowNotification"});
    auto note = noteCreatedAt(1234, "blocked");
    // A folder where the archive goes makes the rename fail, even for root.
    fs::create_directories(NotesManager::archivePathForNote(*note) + "/inside");
    // The failure shows up both in the log and as one ShowNotification.
    manager->storeNoteToDisk(note);
    settle();
    EXPECT_TRUE(log.contains("Can't store data to disk..."));
    ASSERT_EQ(recorder.posts.size(), 1u);
}

TEST_F(NotesManagerTest, AutoSaveEvery420SecondsOnlyWhileANotebookIsOpen) {
    writeFile(library() + "/FirstRun", "");
    auto manager = NotesManager::create();
    NotificationRecorder recorder({"BlockScreen", "UserWantsToShare", "UnblockScreen"});
    // Ticks come every 420 seconds of the test clock. A tick with no current notebook does
    // nothing.
    manager->enableAutoSave(true);

    env.advance(420);
    EXPECT_TRUE(recorder.posts.empty()); // the library shows: nothing happens

    auto note = noteCreatedAt(500, "open");
    manager->setCurrentNote(note);
    const std::string archive = NotesManager::archivePathForNote(*note);
    // The next tick falls 420 seconds after the previous one. A further 419.9 seconds stays short
    // of it, and the extra 0.1 reaches it.
    env.advance(419.9);
    EXPECT_TRUE(recorder.posts.empty());
    env.advance(0.1);
    // A tick first blocks the screen with the "Autosaving..." label and writes nothing yet.
    ASSERT_EQ(recorder.names(), std::vector<std::string>{"BlockScreen"});
    EXPECT_EQ(platform::ScreenBlock::labelOf(recorder.posts[0]), "Autosaving...");
    EXPECT_FALSE(fs::exists(archive));
    // A moment later the save runs: UserWantsToShare asks the page to commit its drawing, the
    // archive is written, and the screen unblocks.
    env.advance(0.1);
    EXPECT_EQ(recorder.names(),
              (std::vector<std::string>{"BlockScreen", "UserWantsToShare", "UnblockScreen"}));
    EXPECT_TRUE(fs::exists(archive));
    EXPECT_FALSE(note->dateModified() != note->dateCreated()); // auto-save leaves the date alone

    // Closed between the tick and the save: nothing is written, the overlay goes.
    fs::remove(archive);
    recorder.posts.clear();
    // The clock is at 840.1, so 419.95 more passes the tick at 1260 but not the save that follows
    // it. The notebook is therefore closed while the screen is already blocked, and the later save
    // only unblocks.
    env.advance(419.95);
    manager->setCurrentNote(nullptr);
    env.advance(0.2);
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"BlockScreen", "UnblockScreen"}));
    EXPECT_FALSE(fs::exists(archive));

    // With auto-save off, an open notebook gets no post across 2000 seconds.
    manager->enableAutoSave(false);
    manager->setCurrentNote(note);
    recorder.posts.clear();
    env.advance(2000);
    EXPECT_TRUE(recorder.posts.empty());
}

TEST_F(NotesManagerTest, RemoveTempFilesDeletesInOrderAndGoesOnAfterAFailure) {
    writeFile(library() + "/FirstRun", "");
    auto manager = NotesManager::create();
    const std::string a = library() + "/a", missing = library() + "/missing", b = library() + "/b";
    writeFile(a, "a");
    writeFile(b, "b");
    // Removal follows the given order. The missing file logs an error between the two successes
    // and does not stop b from going.
    manager->removeTempFiles({a, missing, b});
    settle();
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(fs::exists(b));
    const auto lines = log.lines();
    std::vector<std::string> relevant;
    for (const auto& line : lines) {
        // Only the first 13 characters are kept, which is the length of both prefixes, so the
        // paths in the lines do not matter.
        if (line.rfind("Remove file: ", 0) == 0 || line.rfind("Error (278): ", 0) == 0) {
            relevant.push_back(line.substr(0, 13));
        }
    }
    EXPECT_EQ(relevant,
              (std::vector<std::string>{"Remove file: ", "Remove file: ", "Error (278): ", "Remove file: "}));
}

TEST_F(NotesManagerTest, StartRemovesFilesNoNotebookNamesUnlessAnArchiveWasUnreadable) {
    writeFile(library() + "/FirstRun", "");
    // A stored notebook naming one painting, one picture and one thumbnail.
    auto note = noteCreatedAt(1700000000, "kept");
    auto page = note->currentPage();
    // The painting's content is a snapshot in the caches folder. Adding the element copies it into
    // the library, under the name contentFileName returns.
    const std::string snapshot = FilesUtils::getCachesFolder() + "/snap";
    writeFile(snapshot, "pixels");
    auto painting = addElement(*page, StoreElement::Painting, snapshot);
    addElement(*page, StoreElement::Picture, std::string("1700000001.000000-image"));
    writeFile(library() + "/1700000001.000000-image", "png");
    // Setting a page image gives the page a thumbnail file name once queued work runs, as the
    // assert after settle() requires.
    page->setPageImage(platform::Image(QImage(4, 4, QImage::Format_ARGB32_Premultiplied)));
    settle();
    ASSERT_TRUE(page->fileName());
    // The archive is stored directly, without a manager, so it is on disk before any create().
    ASSERT_TRUE(FilesUtils::storeObject(note, NotesManager::archivePathForNote(*note)));
    const std::string paintingFile = library() + "/" + *painting->contentFileName();

    // These orphans are shaped like a painting, a picture and a thumbnail inside a thumbnail
    // folder, but the archive names none of them. notes.txt has no such shape.
    const std::vector<std::string> orphans = {library() + "/PaintImage-1600000000.000000",
                                              library() + "/1600000000.000000-image",
                                              library() + "/0.000000/Page_1600000000.000000.jpg"};
    fs::create_directories(library() + "/0.000000");
    for (const auto& path : orphans) {
        writeFile(path, "old");
    }
    const std::string unrelated = library() + "/notes.txt";
    writeFile(unrelated, "mine");

    // A damaged archive beside it: nothing may go.
    const std::string damaged = FilesUtils::getDataFolder() + "/1500000000.000000";
    // An archive that cannot be read might name any file, so create() removes no orphan while it
    // is present.
    writeFile(damaged, "garbage");
    NotesManager::create();
    settle();
    for (const auto& path : orphans) {
        EXPECT_TRUE(fs::exists(path)) << path;
    }

    // With the damaged archive gone, the next start removes exactly the unnamed files. The named
    // painting, picture and thumbnail stay, and so does the unrelated file.
    fs::remove(damaged);
    NotesManager::create();
    settle();
    for (const auto& path : orphans) {
        EXPECT_FALSE(fs::exists(path)) << path;
    }
    EXPECT_TRUE(fs::exists(paintingFile));
    EXPECT_TRUE(fs::exists(library() + "/1700000001.000000-image"));
    EXPECT_TRUE(fs::exists(*page->imageFilePath()));
    EXPECT_TRUE(fs::exists(unrelated));
}

TEST_F(NotesManagerTest, StartRemovesTemporariesOfInterruptedWritesOnlyInOurFolders) {
    writeFile(library() + "/FirstRun", "");
    const std::string data = FilesUtils::getDataFolder();
    const std::string thumbs = library() + "/1700000000.000000";
    const std::string preferences = library() + "/Preferences";
    fs::create_directories(thumbs);
    fs::create_directories(preferences);
    // Each leftover is a file name followed by .tmp- and 16 lowercase hex digits. They sit in the
    // data, thumbnail, undo, library and preferences folders.
    const std::vector<std::string> leftovers = {data + "/1700000000.000000.tmp-0123456789abcdef",
                                                thumbs + "/Page_1700000000.000000.jpg.tmp-fedcba9876543210",
                                                FilesUtils::getUndoFolder() +
                                                    "/PaintImage-1.000000.tmp-00000000000000aa",
                                                library() + "/1700000001.000000-image.tmp-1111111111111111",
                                                preferences + "/defaults.plist.tmp-2222222222222222"};
    // Lookalikes that are not ours, and a leftover outside our folders.
    const std::vector<std::string> kept = {
        data + "/notes.tmp-0123",                                    // too short
        data + "/.tmp-0123456789abcdef",                             // no name before it
        library() + "/1700000001.000000-image.tmp-0123456789ABCDEF", // not our digits
        FilesUtils::getDocumentsFolder() + "/mine.txt.tmp-0123456789abcdef",
        library() + "/Scans/page.tmp-0123456789abcdef"};
    fs::create_directories(library() + "/Scans");
    for (const auto& path : leftovers) {
        writeFile(path, "half");
    }
    for (const auto& path : kept) {
        writeFile(path, "mine");
    }
    // A folder named like a temporary is not a file we wrote.
    const std::string folderLike = data + "/x.tmp-0123456789abcdee";
    fs::create_directories(folderLike);
    // A pack download whose unpacking was cut short goes whole.
    const std::string staging = library() + "/.InApp-download-Ab12Cd";
    fs::create_directories(staging + "/Lined");
    writeFile(staging + "/Lined/paper.png", "half");

    // One start removes the staging folder with its contents and every leftover. It keeps the
    // lookalikes, the files outside those folders, and the folder with a temporary's name.
    NotesManager::create();
    settle();
    EXPECT_FALSE(fs::exists(staging));
    for (const auto& path : leftovers) {
        EXPECT_FALSE(fs::exists(path)) << path;
    }
    for (const auto& path : kept) {
        EXPECT_TRUE(fs::exists(path)) << path;
    }
    EXPECT_TRUE(fs::exists(folderLike));
}

TEST_F(NotesManagerTest, TheArchiveIsWrittenAfterTheThumbnailsQueuedBeforeIt) {
    writeFile(library() + "/FirstRun", "");
    auto manager = NotesManager::create();
    settle();
    auto note = noteCreatedAt(1700000000, "ordered");
    const std::string archive = NotesManager::archivePathForNote(*note);

    // The storage queue is held busy, as a slow disk would.
    std::mutex gate;
    gate.lock();
    // The queued task waits on the locked mutex, so everything queued after it waits too, until
    // the unlock.
    scribora::storageQueue().async([&gate] { std::lock_guard wait(gate); });
    // Setting the page image queues its thumbnail write ahead of the archive write that
    // storeNoteToDisk queues next.
    note->currentPage()->setPageImage(platform::Image(QImage(4, 4, QImage::Format_ARGB32_Premultiplied)));
    manager->storeNoteToDisk(note);
    // Encoded at the call: a later change is not in this save.
    note->setNoteTitle(std::string("changed afterwards"));
    EXPECT_FALSE(fs::exists(archive)) << "written before the thumbnail queued ahead of it";
    gate.unlock();
    settle();

    ASSERT_TRUE(fs::exists(archive));
    EXPECT_TRUE(fs::exists(*note->currentPage()->imageFilePath()));
    // Reading the archive back gives the title from the call, not the later change, and the page's
    // thumbnail name as it stood when queued.
    const auto notes = FilesUtils::getNotesFromDisk();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]->noteTitle(), "ordered");
    EXPECT_EQ(notes[0]->currentPage()->fileName(), note->currentPage()->fileName());
}

TEST_F(NotesManagerTest, ADeletionWaitsForTheSavesQueuedBeforeIt) {
    writeFile(library() + "/FirstRun", "");
    auto manager = NotesManager::create();
    settle();
    auto note = noteCreatedAt(1700000000, "deleted");
    const std::string archive = NotesManager::archivePathForNote(*note);

    // A save still waiting on a slow disk must not bring the notebook back
    // after its deletion.
    std::mutex gate;
    gate.lock();
    scribora::storageQueue().async([&gate] { std::lock_guard wait(gate); });
    manager->storeNoteToDisk(note);
    // The deletion is queued behind the save, so the save runs first and the deletion then removes
    // the archive that save wrote.
    manager->removeNote(note);
    gate.unlock();
    settle();

    EXPECT_FALSE(fs::exists(archive));
    EXPECT_TRUE(FilesUtils::getNotesFromDisk().empty());
}

// Paintings, pictures and thumbnails go once no archive on disk names them:
// a deleted notebook's at once, a page's former painting after each save,
// and at the next start nothing is left that no archive names.
TEST_F(NotesManagerTest, TheLibraryHoldsOnlyTheFilesTheArchivesName) {
    writeFile(library() + "/FirstRun", "");
    auto manager = NotesManager::create();
    // Each painting added copies this snapshot into a new library file.
    const std::string snapshot = FilesUtils::getUndoFolder() + "/snapshot";
    writeFile(snapshot, "pixels");
    // A notebook of two pages, each with a painting, a picture and a thumbnail.
    auto makeNotebook = [&](const char* title) {
        auto note = std::make_shared<Note>();
        note->setNoteTitle(std::string(title));
        manager->addNewNote(note);
        note->createPage();
        for (const auto& page : note->pages()) {
            addElement(*page, StoreElement::Painting, snapshot);
            addElement(
                *page, StoreElement::Picture,
                *FilesUtils::storeImage(platform::Image(QImage(2, 2, QImage::Format_ARGB32_Premultiplied))));
            page->setPageImage(platform::Image(QImage(4, 4, QImage::Format_ARGB32_Premultiplied)));
        }
        manager->storeNoteToDisk(note);
        env.advance(1); // the next notebook's identifier
        return note;
    };
    auto kept = makeNotebook("kept");
    auto deleted = makeNotebook("deleted");
    settle();
    // filesNamedBy lists the library names a notebook refers to. Two pages, each with a painting,
    // a picture and a thumbnail, make six.
    const LibraryNames deletedFiles = filesNamedBy(*deleted);
    ASSERT_EQ(deletedFiles.size(), 6u);
    for (const auto& name : deletedFiles) {
        ASSERT_TRUE(fs::exists(library() + "/" + name)) << name;
    }

    manager->removeNote(deleted);
    settle();
    for (const auto& name : deletedFiles) {
        EXPECT_FALSE(fs::exists(library() + "/" + name)) << name;
    }
    // The thumbnail folder is named by noteID with %f, and it goes too once it is empty.
    EXPECT_FALSE(fs::exists(platform::stringWithFormat("%s/%f", library().c_str(), deleted->noteID())))
        << "its emptied thumbnail folder";

    // Each auto-save commits a new drawing of the first page, as the page's
    // painting surface does when asked.
    auto painting = kept->pages().front()->elements().front();
    // On each UserWantsToShare the painting's content is set again, which gives it a new file
    // name.
    auto commit = platform::NotificationCenter::defaultCenter().addObserverForName(
        "UserWantsToShare", [&](const platform::Notification&) { painting->setElementContent(snapshot); });
    manager->setCurrentNote(kept);
    manager->enableAutoSave(true);
    std::vector<std::string> drawings = {*painting->contentFileName()};
    // Each 420.1-second advance covers one tick and its save. Afterwards the drawing named by the
    // previous save is gone and the new one exists.
    for (int save = 0; save < 2; ++save) {
        env.advance(420.1);
        settle();
        drawings.push_back(*painting->contentFileName());
        EXPECT_FALSE(fs::exists(library() + "/" + drawings[drawings.size() - 2]))
            << "the former drawing stays";
        EXPECT_TRUE(fs::exists(library() + "/" + drawings.back()));
    }
    manager->enableAutoSave(false);
    // Committed after the last save: no archive names it yet, and it stays for the next.
    painting->setElementContent(snapshot);
    const std::string unsaved = *painting->contentFileName();
    settle();
    EXPECT_TRUE(fs::exists(library() + "/" + unsaved));

    // The next start.
    auto restarted = NotesManager::create();
    settle();
    LibraryNames named;
    for (const auto& note : FilesUtils::getNotesFromDisk()) {
        named.merge(filesNamedBy(*note));
    }
    EXPECT_EQ(named.size(), 6u);
    EXPECT_TRUE(named.count(drawings.back()));
    EXPECT_EQ(notebookFilesInLibrary(), named);
}

// A page removed before its notebook was ever written with it: its painting
// and thumbnail go with the next write, not at the next start.
TEST_F(NotesManagerTest, APageRemovedBeforeItWasSavedTakesItsFilesAtTheNextWrite) {
    writeFile(library() + "/FirstRun", "");
    auto manager = NotesManager::create();
    const std::string snapshot = FilesUtils::getUndoFolder() + "/snapshot";
    writeFile(snapshot, "pixels");
    auto note = std::make_shared<Note>();
    manager->addNewNote(note);
    // The second page has not yet been written into any archive.
    auto page = note->createPage();
    addElement(*page, StoreElement::Painting, snapshot);
    page->setPageImage(platform::Image(QImage(4, 4, QImage::Format_ARGB32_Premultiplied)));
    settle();
    // The page's painting and its thumbnail, two files, both exist once queued work has run.
    LibraryNames pageFiles = filesNamedBy(*page);
    pageFiles.merge(thumbnailOf(*page));
    ASSERT_EQ(pageFiles.size(), 2u);
    for (const auto& name : pageFiles) {
        ASSERT_TRUE(fs::exists(library() + "/" + name)) << name;
    }

    note->removePage(page);
    // The write after the removal deletes both files straight away, so the library holds only what
    // the notebook's archive names.
    manager->storeNoteToDisk(note);
    settle();
    for (const auto& name : pageFiles) {
        EXPECT_FALSE(fs::exists(library() + "/" + name)) << name;
    }
    EXPECT_EQ(notebookFilesInLibrary(), filesNamedBy(*note));
}

// A file still named by an archive, or by one that could not be read, stays.
TEST_F(NotesManagerTest, AFileGoesOnlyWhenNoArchiveNamesIt) {
    writeFile(library() + "/FirstRun", "");
    for (const char* name : {"PaintImage-1.000000", "PaintImage-2.000000", "3.000000-image", "FirstRun"}) {
        writeFile(library() + "/" + name, "x");
    }
    fs::create_directories(library() + "/5.000000");
    writeFile(library() + "/5.000000/Page_1.000000.jpg", "x");
    writeFile(library() + "/5.000000/Page_2.000000.jpg", "x");

    // Archive a names a painting, a picture and a thumbnail, and b names the picture and FirstRun.
    // The second list holds PaintImage-2.000000, which is kept below as a file that was on disk
    // when an archive could not be read.
    ArchivedFiles files({{"a", {"PaintImage-1.000000", "3.000000-image", "5.000000/Page_1.000000.jpg"}},
                         {"b", {"3.000000-image", "FirstRun"}}},
                        {"PaintImage-2.000000"});
    // Rewriting a drops PaintImage-1 and the Page_1 thumbnail, which no archive names any more.
    // The 5.000000 folder stays while Page_2 is still in it.
    files.archiveWritten("a", {"PaintImage-2.000000", "3.000000-image"});
    EXPECT_FALSE(fs::exists(library() + "/PaintImage-1.000000"));
    EXPECT_FALSE(fs::exists(library() + "/5.000000/Page_1.000000.jpg"));
    EXPECT_TRUE(fs::exists(library() + "/5.000000")) << "another thumbnail is still in it";
    // With a naming nothing, PaintImage-2 stays because of the unreadable archive, and
    // 3.000000-image stays because b names it.
    files.archiveWritten("a", {});
    EXPECT_TRUE(fs::exists(library() + "/PaintImage-2.000000"))
        << "on disk when an archive could not be read";
    EXPECT_TRUE(fs::exists(library() + "/3.000000-image")) << "b names it";
    // Removing b, with Page_2 listed, deletes 3.000000-image, which no archive now names, and
    // Page_2 as well; the emptied 5.000000 folder goes with it.
    files.archiveRemoved("b", {"5.000000/Page_2.000000.jpg"});
    EXPECT_FALSE(fs::exists(library() + "/3.000000-image"));
    EXPECT_FALSE(fs::exists(library() + "/5.000000"));
    EXPECT_TRUE(fs::exists(library() + "/FirstRun")) << "not a notebook's file, whatever an archive names";
}
