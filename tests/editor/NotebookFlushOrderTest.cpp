// A saved notebook reaches the disk in order: every file its archive names
// (the painting, a picture, a thumbnail) is flushed after it was last written,
// and its folder after the file got its name, before the archive is renamed
// into place; undo snapshots are never flushed; a file the archive lets go of
// is removed only once that archive is in place for good. The sync recorder
// and the test binary's own rename, link, remove and unlink record, on one
// timeline, what was flushed, what got a name and what was removed.

#include "model/FilesUtils.h"
#include "model/LibraryFiles.h"
#include "model/Note.h"
#include "model/NotesManager.h"
#include "model/StoreElement.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/support/SyncRecorder.h"

#include <algorithm>
#include <dlfcn.h>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;
using namespace scribora;

namespace {

struct DiskEvent {
    std::string call; // "fsync", "rename", "link" or "remove"
    std::string path; // what was flushed, or the name made
    std::string from; // a rename's or link's source
    std::uint64_t order = 0;
};

// The names made and removed; the flushes come from the sync recorder.
std::mutex gEventsMutex;
std::vector<DiskEvent> gNamings;

void record(std::string call, std::string path, std::string from = {}) {
    std::lock_guard lock(gEventsMutex);
    gNamings.push_back(
        {std::move(call), std::move(path), std::move(from), testing_support::nextDiskEventOrder()});
}

std::string absolute(const char* path) {
    std::error_code error;
    const fs::path full = fs::absolute(path, error);
    const fs::path folder = fs::weakly_canonical(full.parent_path(), error);
    return (folder / full.filename()).string();
}

template <typename Call> Call real(const char* name) {
    return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int rename(const char* from, const char* to) {
    record("rename", absolute(to), absolute(from));
    static const auto call = real<int (*)(const char*, const char*)>("rename");
    return call(from, to);
}

extern "C" int link(const char* from, const char* to) {
    record("link", absolute(to), absolute(from));
    static const auto call = real<int (*)(const char*, const char*)>("link");
    return call(from, to);
}

extern "C" int remove(const char* path) {
    record("remove", absolute(path));
    static const auto call = real<int (*)(const char*)>("remove");
    return call(path);
}

extern "C" int unlink(const char* path) {
    record("remove", absolute(path));
    static const auto call = real<int (*)(const char*)>("unlink");
    return call(path);
}

namespace {

class NotebookFlushOrderTest : public editor_test::PaintLayerTest {
protected:
    // From here on, only what follows counts; a flush of a path holding
    // `text` fails.
    void failFlushOf(const std::string& text) {
        syncs.clear();
        syncs.failFlushesOf(text);
        std::lock_guard lock(gEventsMutex);
        gNamings.clear();
    }
    // The flushes, names made and removals, in the order they happened.
    std::vector<DiskEvent> events() const {
        std::vector<DiskEvent> all;
        for (const auto& sync : syncs.syncs()) {
            all.push_back({"fsync", sync.path, {}, sync.order});
        }
        {
            std::lock_guard lock(gEventsMutex);
            all.insert(all.end(), gNamings.begin(), gNamings.end());
        }
        std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
        return all;
    }
    testing_support::SyncRecorder syncs;

    // A new notebook in the registry, its page on a surface.
    std::shared_ptr<PaintLayer> openNewNotebook() {
        note = std::make_shared<Note>();
        note->setDateCreated(platform::Date::now());
        NotesManager::sharedNotesManager().addNewNote(note);
        auto surface = makeSurface(note->currentPage());
        settle();
        return surface;
    }
    // A stroke, then a save as the auto-save makes it: the page takes its
    // painting, then the notebook is written.
    void strokeAndSave(const std::vector<platform::Point>& points) {
        stroke(points);
        settle();
        platform::postNotification("UserWantsToShare");
        NotesManager::sharedNotesManager().storeNoteToDisk(note);
        settle();
    }
    std::shared_ptr<Note> note;

    // The last event that gave `path` its name; -1 when none did.
    static long madeAt(const std::vector<DiskEvent>& events, const std::string& path, long before) {
        for (long i = before - 1; i >= 0; --i) {
            if ((events[i].call == "rename" || events[i].call == "link") && events[i].path == path) {
                return i;
            }
        }
        return -1;
    }
    static bool flushedBetween(const std::vector<DiskEvent>& events, const std::string& path, long after,
                               long before) {
        for (long i = after + 1; i < before; ++i) {
            if (events[i].call == "fsync" && events[i].path == path) {
                return true;
            }
        }
        return false;
    }
};

} // namespace

TEST_F(NotebookFlushOrderTest, EveryFileTheArchiveNamesIsFlushedBeforeTheArchiveIsRenamedIntoPlace) {
    auto surface = openNewNotebook();
    const auto picture = FilesUtils::storeImage(editor_test::solidPicture({40, 30}));
    ASSERT_TRUE(picture);
    auto element = std::make_shared<StoreElement>();
    element->setElementType(StoreElement::Picture);
    element->setElementContent(*picture);
    note->currentPage()->addElement(element);
    failFlushOf({}); // the picture and the first write are done: this save is what counts
    note->currentPage()->setPageImage(editor_test::solidPicture({48, 60}));
    strokeAndSave({{10, 10}, {30, 40}, {60, 70}, {80, 100}});

    const std::string archive = absolute(NotesManager::archivePathForNote(*note).c_str());
    auto stored = platform::KeyedUnarchiver::unarchiveObjectWithFile(archive).root.objectAs<Note>();
    ASSERT_TRUE(stored);
    const LibraryNames named = filesNamedBy(*stored);
    ASSERT_EQ(named.size(), 3u) << "a painting, a picture and a thumbnail";

    const auto all = events();
    long archiveRename = -1;
    for (long i = 0; i < long(all.size()); ++i) {
        if (all[i].call == "rename" && all[i].path == archive) {
            archiveRename = i;
        }
    }
    ASSERT_GE(archiveRename, 0);
    const std::string library = absolute(FilesUtils::getLibraryFolder().c_str());
    bool paintingMadeInThisSave = false;
    for (const auto& name : named) {
        SCOPED_TRACE(name);
        const std::string path = library + "/" + name;
        const long made = madeAt(all, path, archiveRename);
        if (made < 0) {
            continue; // written before this save, and flushed then (checked by that save)
        }
        paintingMadeInThisSave |= name.rfind("PaintImage-", 0) == 0;
        // Its bytes: flushed under the temporary name it was renamed from, or
        // under its own name once it had it.
        const bool bytesFlushed =
            (all[made].call == "rename" && flushedBetween(all, all[made].from, -1, made)) ||
            flushedBetween(all, path, made, archiveRename);
        EXPECT_TRUE(bytesFlushed);
        EXPECT_TRUE(flushedBetween(all, fs::path(path).parent_path().string(), made, archiveRename));
    }
    EXPECT_TRUE(paintingMadeInThisSave);
    const std::string undo = absolute(FilesUtils::getUndoFolder().c_str());
    for (const auto& event : all) {
        if (event.call == "fsync") {
            EXPECT_NE(event.path.rfind(undo, 0), 0u) << "an undo snapshot was flushed: " << event.path;
        }
    }
}

// A painting that cannot reach the disk leaves the archive on disk as it was,
// naming the former painting, which stays; the page takes the former one back
// and the next save goes through.
TEST_F(NotebookFlushOrderTest, APaintingThatCannotBeFlushedKeepsTheArchiveOnDiskAsItWas) {
    auto surface = openNewNotebook();
    const auto storedPainting = [&] {
        auto stored =
            platform::KeyedUnarchiver::unarchiveObjectWithFile(NotesManager::archivePathForNote(*note))
                .root.objectAs<Note>();
        return stored ? stored->pages().front()->elements().front()->contentFileName() : std::nullopt;
    };
    strokeAndSave({{10, 10}, {30, 40}, {60, 70}});
    const auto former = storedPainting();
    ASSERT_TRUE(former);

    failFlushOf("PaintImage-");
    strokeAndSave({{80, 10}, {60, 40}, {20, 100}});
    failFlushOf({});
    EXPECT_TRUE(logs.contains("Error 71: cannot flush"));
    EXPECT_TRUE(logs.contains("Can't store data to disk..."));
    EXPECT_EQ(storedPainting(), former);
    EXPECT_TRUE(fs::exists(FilesUtils::getLibraryFolder() + "/" + *former));
    EXPECT_EQ(surface->storeElement()->contentFileName(), former);

    strokeAndSave({{5, 100}, {50, 60}, {90, 5}});
    const auto next = storedPainting();
    ASSERT_TRUE(next);
    EXPECT_NE(next, former);
    EXPECT_TRUE(fs::exists(FilesUtils::getLibraryFolder() + "/" + *next));
}

// The painting a save lets go of is removed only after the archive that no
// longer names it is renamed into place and its folder flushed: a power cut
// in between finds the former archive and its painting both there.
TEST_F(NotebookFlushOrderTest, AFileLetGoIsRemovedOnlyOnceTheArchiveWithoutItIsOnDisk) {
    auto surface = openNewNotebook();
    strokeAndSave({{10, 10}, {30, 40}, {60, 70}});
    const std::string former = absolute(
        (FilesUtils::getLibraryFolder() + "/" + *surface->storeElement()->contentFileName()).c_str());
    failFlushOf({}); // what counts starts here
    strokeAndSave({{80, 10}, {60, 40}, {20, 100}});
    EXPECT_FALSE(fs::exists(former));

    const auto all = events();
    const std::string archive = absolute(NotesManager::archivePathForNote(*note).c_str());
    const auto at = [&](const std::string& call, const std::string& path) {
        for (long i = 0; i < long(all.size()); ++i) {
            if (all[i].call == call && all[i].path == path) {
                return i;
            }
        }
        return -1L;
    };
    const long renamed = at("rename", archive);
    const long removed = at("remove", former);
    ASSERT_GE(renamed, 0);
    ASSERT_GE(removed, 0);
    EXPECT_LT(renamed, removed);
    EXPECT_TRUE(flushedBetween(all, fs::path(archive).parent_path().string(), renamed, removed));
}
