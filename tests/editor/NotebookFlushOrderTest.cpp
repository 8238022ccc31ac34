// A saved notebook reaches the disk in order: every file its archive names
// (the painting, a picture, a thumbnail) is flushed after it was last written,
// and its folder after the file got its name, before the archive is renamed
// into place; undo snapshots are never flushed. The test binary's own fsync,
// rename and link stand in front of the C library's and record, on one
// timeline, what was flushed and what got a name.

#include "model/FilesUtils.h"
#include "model/LibraryFiles.h"
#include "model/Note.h"
#include "model/NotesManager.h"
#include "model/StoreElement.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/support/DescriptorPath.h"

#include <cerrno>
#include <dlfcn.h>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;
using namespace scribora;

namespace {

struct DiskEvent {
    std::string call; // "fsync", "rename" or "link"
    std::string path; // what was flushed, or the name made
    std::string from; // a rename's or link's source
};

std::mutex gEventsMutex;
std::vector<DiskEvent> gEvents;
std::string gFailFlushOf; // a flush of a path holding this text fails

void record(DiskEvent event) {
    std::lock_guard lock(gEventsMutex);
    gEvents.push_back(std::move(event));
}

std::string absolute(const char* path) {
    std::error_code error;
    const fs::path full = fs::absolute(path, error);
    const fs::path folder = fs::weakly_canonical(full.parent_path(), error);
    return (folder / full.filename()).string();
}

} // namespace

extern "C" int fsync(int fd) {
    const std::string path = testing_support::pathOfDescriptor(fd);
    record({"fsync", path, {}});
    {
        std::lock_guard lock(gEventsMutex);
        if (!gFailFlushOf.empty() && path.find(gFailFlushOf) != std::string::npos) {
            errno = EIO;
            return -1;
        }
    }
    static auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) {
    record({"rename", absolute(to), absolute(from)});
    static auto real = reinterpret_cast<int (*)(const char*, const char*)>(::dlsym(RTLD_NEXT, "rename"));
    return real(from, to);
}

extern "C" int link(const char* from, const char* to) {
    record({"link", absolute(to), absolute(from)});
    static auto real = reinterpret_cast<int (*)(const char*, const char*)>(::dlsym(RTLD_NEXT, "link"));
    return real(from, to);
}

namespace {

class NotebookFlushOrderTest : public editor_test::PaintLayerTest {
protected:
    NotebookFlushOrderTest() { failFlushOf({}); }
    ~NotebookFlushOrderTest() override { failFlushOf({}); }
    static void failFlushOf(const std::string& text) {
        std::lock_guard lock(gEventsMutex);
        gEvents.clear();
        gFailFlushOf = text;
    }
    static std::vector<DiskEvent> events() {
        std::lock_guard lock(gEventsMutex);
        return gEvents;
    }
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
    auto& manager = NotesManager::sharedNotesManager();
    auto note = std::make_shared<Note>();
    note->setDateCreated(platform::Date::now());
    auto notePage = note->createPage();
    const auto picture = FilesUtils::storeImage(editor_test::solidPicture({40, 30}));
    ASSERT_TRUE(picture);
    auto element = std::make_shared<StoreElement>();
    element->setElementType(StoreElement::Picture);
    element->setElementContent(*picture);
    notePage->addElement(element);
    manager.addNewNote(note);

    auto surface = makeSurface(notePage);
    settle();
    stroke({{10, 10}, {30, 40}, {60, 70}, {80, 100}});
    settle();
    {
        std::lock_guard lock(gEventsMutex);
        gEvents.clear(); // the picture and the first write are done: this save is what counts
    }
    // As the auto-save does: the page takes its painting, then the notebook is written.
    platform::postNotification("UserWantsToShare");
    notePage->setPageImage(editor_test::solidPicture({48, 60}));
    manager.storeNoteToDisk(note);
    settle();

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
    auto& manager = NotesManager::sharedNotesManager();
    auto note = std::make_shared<Note>();
    note->setDateCreated(platform::Date::now());
    manager.addNewNote(note);
    auto surface = makeSurface(note->currentPage());
    settle();
    const auto save = [&] {
        platform::postNotification("UserWantsToShare");
        manager.storeNoteToDisk(note);
        settle();
    };
    const auto storedPainting = [&] {
        auto stored =
            platform::KeyedUnarchiver::unarchiveObjectWithFile(NotesManager::archivePathForNote(*note))
                .root.objectAs<Note>();
        return stored ? stored->pages().front()->elements().front()->contentFileName() : std::nullopt;
    };
    stroke({{10, 10}, {30, 40}, {60, 70}});
    settle();
    save();
    const auto former = storedPainting();
    ASSERT_TRUE(former);

    stroke({{80, 10}, {60, 40}, {20, 100}});
    settle();
    failFlushOf("PaintImage-");
    save();
    failFlushOf({});
    EXPECT_TRUE(logs.contains("Error 71: cannot flush"));
    EXPECT_TRUE(logs.contains("Can't store data to disk..."));
    EXPECT_EQ(storedPainting(), former);
    EXPECT_TRUE(fs::exists(FilesUtils::getLibraryFolder() + "/" + *former));
    EXPECT_EQ(surface->storeElement()->contentFileName(), former);

    stroke({{5, 100}, {50, 60}, {90, 5}});
    settle();
    save();
    const auto next = storedPainting();
    ASSERT_TRUE(next);
    EXPECT_NE(next, former);
    EXPECT_TRUE(fs::exists(FilesUtils::getLibraryFolder() + "/" + *next));
}
