#include "model/NotesManager.h"

#include "model/FilesUtils.h"
#include "model/LibraryFiles.h"
#include "model/Note.h"
#include "model/Page.h"
#include "model/PaintingFile.h"
#include "model/StorageQueue.h"
#include "model/StoreElement.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileFlush.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringFormat.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>

namespace scribora {

namespace fs = std::filesystem;

namespace {

constexpr double kAutoSaveInterval = 420.0;
constexpr double kAutoSaveDelay = 0.1;
const char* const kFirstRunMarker = "FirstRun";

std::mutex gSharedMutex;
std::shared_ptr<NotesManager>& sharedSlot() {
    static std::shared_ptr<NotesManager> shared;
    return shared;
}

// "a/b/c/01_Basic/01_Plain.png" → "01_Basic/01_Plain.png"
std::string lastTwoComponents(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    if (parts.size() < 2) {
        return path;
    }
    return platform::stringWithFormat("%s/%s", parts[parts.size() - 2].c_str(), parts.back().c_str());
}

// Seconds since 2001 of the date that the sorting type names. A notebook
// without that date sorts after every dated one, also before 2001.
double sortKey(const Note& note, int sortingType) {
    const auto& date = sortingType == 0 ? note.dateCreated() : note.dateModified();
    return date ? date->timeIntervalSinceReferenceDate() : -std::numeric_limits<double>::infinity();
}

} // namespace

NotesManager& NotesManager::sharedNotesManager() {
    std::lock_guard lock(gSharedMutex);
    auto& shared = sharedSlot();
    if (!shared) {
        shared = create();
    }
    return *shared;
}

void NotesManager::resetShared() {
    std::shared_ptr<NotesManager> old;
    {
        std::lock_guard lock(gSharedMutex);
        old = std::move(sharedSlot());
    }
    if (old) {
        old->enableAutoSave(false);
    }
}

std::shared_ptr<NotesManager> NotesManager::create() {
    std::shared_ptr<NotesManager> manager(new NotesManager());
    // Nothing of ours writes yet, so every temporary file is a leftover.
    FilesUtils::removeInterruptedWriteLeftovers();
    manager->readNotes();
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    if (!defaults.objectForKey(kAutoSaveEnabledKey)) {
        defaults.setBool(true, kAutoSaveEnabledKey);
        defaults.synchronize();
    }
    manager->runFirstRunCheck();
    manager->removeUnnamedFiles();
    return manager;
}

NotesManager::~NotesManager() {
    if (autoSaveTimer_ != platform::RunLoop::kNoTimer && platform::RunLoop::hasMain()) {
        platform::RunLoop::main().cancel(autoSaveTimer_);
    }
}

void NotesManager::readNotes() {
    std::vector<std::string> archives;
    notes_ = FilesUtils::getNotesFromDisk(&archives);
    // Every archive in Library/Data that is not a leftover of an interrupted
    // write should have become a notebook; otherwise some could not be read.
    std::size_t onDisk = 0;
    for (const auto& name :
         FilesUtils::getAllFilesInFolder(FilesUtils::getDataFolder()).value_or(std::vector<std::string>{})) {
        if (!FilesUtils::isTemporaryFileName(name)) {
            ++onDisk;
        }
    }
    allArchivesRead_ = onDisk == notes_.size();
    std::map<std::string, LibraryNames> named;
    for (std::size_t i = 0; i < notes_.size(); ++i) {
        named[archives[i]].merge(filesNamedBy(*notes_[i]));
    }
    // An archive that could not be read may name any file there is now.
    archivedFiles_ = std::make_shared<ArchivedFiles>(
        std::move(named), allArchivesRead_ ? LibraryNames() : notebookFilesInLibrary());
}

void NotesManager::runFirstRunCheck() {
    const fs::path marker = fs::path(FilesUtils::getLibraryFolder()) / kFirstRunMarker;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(marker, ec))) {
        firstRun_ = false;
        return;
    }
    std::ofstream(marker.string()).close();

    auto note = std::make_shared<Note>();
    note->setNoteTitle(std::string("Ideas"));
    note->setCategoryIndex(0);
    note->setPaperIndex(0);
    // Without the bundle's packs category 0 may be empty; the notebook is made
    // all the same, on no paper.
    const auto papers = FilesUtils::getFilesListInCategory(0);
    if (!papers.empty()) {
        note->setBackgroundFile(lastTwoComponents(papers.front()));
    }
    const auto thumbs = FilesUtils::getThumbsFilesListInCategory(0);
    if (!thumbs.empty()) {
        note->setBackgroundThumbFile(lastTwoComponents(thumbs.front()));
    }
    note->setDateCreated(platform::Date::now());
    notes_.push_back(note);
    storeNoteToDisk(note);
    currentNote_ = note;
    firstRun_ = true;
}

std::vector<std::shared_ptr<Note>> NotesManager::getSortedNotes() const {
    std::vector<std::shared_ptr<Note>> sorted = notes_;
    const int type = sortingType_;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [type](const auto& a, const auto& b) { return sortKey(*a, type) > sortKey(*b, type); });
    return sorted;
}

std::string NotesManager::archivePathForNote(const Note& note) {
    return platform::stringWithFormat("%s/%f", FilesUtils::getDataFolder().c_str(), note.noteID());
}

void NotesManager::addNewNote(const std::shared_ptr<Note>& note) {
    note->setDateCreated(platform::Date::now());
    storeNoteToDisk(note);
    notes_.push_back(note);
    currentNote_ = note;
    platform::postNotification("NotesUpdate", note);
}

void NotesManager::removeNote(const std::shared_ptr<Note>& note) {
    // After the saves already queued, which would otherwise bring it back.
    const std::string path = archivePathForNote(*note);
    LibraryNames names = filesNamedBy(*note);
    names.merge(note->takeFilesLetGo());
    storageQueue().async([path, names = std::move(names), files = archivedFiles_] {
        if (!FilesUtils::removeFile(path)) {
            platform::log("Can't delete data to disk...");
        }
        // Its files go once the archive is gone for good, so that no start
        // after a kill or a power cut reads an archive naming a removed file.
        std::error_code error;
        if (fs::symlink_status(path, error).type() == fs::file_type::not_found &&
            platform::flushFolder(fs::path(path).parent_path().string())) {
            files->archiveRemoved(path, names);
        }
    });
    notes_.erase(std::remove(notes_.begin(), notes_.end(), note), notes_.end());
    if (currentNote_.lock() == note) {
        currentNote_.reset();
    }
    platform::postNotification("NotesUpdate");
}

void NotesManager::storeNoteToDisk(const std::shared_ptr<Note>& note) {
    if (!note) {
        return;
    }
    // Encoded here, as the notebook is now; written on the storage queue
    // after the thumbnails queued before, so that the archive never names a
    // thumbnail that is not on disk yet.
    auto data = platform::KeyedArchiver::archivedDataWithRootObject(note);
    const std::string path = archivePathForNote(*note);
    storageQueue().async([data = std::move(data), path, names = filesNamedBy(*note),
                          letGo = note->takeFilesLetGo(), files = archivedFiles_]() mutable {
        FilesUtils::getDataFolder(); // made when absent
        // The files it names were flushed before, on this queue; one whose
        // flush failed keeps the archive on disk as it was.
        if (data && unflushedAmong(names).empty() && platform::writeFileAtomically(path, *data)) {
            // Named by its archive, never by its title (the user's words).
            platform::log("Stored notebook " + std::filesystem::path(path).filename().string());
            // The write is flushed: the files only the former archive named can go.
            files->archiveWritten(path, names, std::move(letGo));
        } else {
            platform::log("Can't store data to disk...");
            // Closing a notebook would otherwise look like a successful save.
            platform::Dispatch::mainQueue().async([] {
                platform::postNotification("ShowNotification",
                                           std::string("The notebook could not be saved."));
            });
        }
    });
}

void NotesManager::setEditNotesMode(bool editNotesMode) {
    editNotesMode_ = editNotesMode;
    platform::postNotification("NotesEditModeChanged");
}

void NotesManager::enableAutoSave(bool enable) {
    auto& loop = platform::RunLoop::main();
    if (autoSaveTimer_ != platform::RunLoop::kNoTimer) {
        loop.cancel(autoSaveTimer_);
        autoSaveTimer_ = platform::RunLoop::kNoTimer;
    }
    if (enable) {
        std::weak_ptr<NotesManager> weak = weak_from_this();
        autoSaveTimer_ = loop.scheduleRepeating(
            kAutoSaveInterval, platform::weakCall(weak, [](NotesManager& m) { m.autoSaveTick(); }));
    }
}

bool NotesManager::isAutoSaveRunning() const {
    return autoSaveTimer_ != platform::RunLoop::kNoTimer &&
           platform::RunLoop::main().isScheduled(autoSaveTimer_);
}

void NotesManager::autoSaveTick() {
    auto note = currentNote_.lock();
    if (!note) {
        return;
    }
    auto block = platform::ScreenBlock::begin("Autosaving...");
    std::weak_ptr<NotesManager> weak = weak_from_this();
    std::weak_ptr<Note> weakNote = note;
    platform::RunLoop::main().callAfter(
        kAutoSaveDelay,
        platform::weakCall(weak, [weakNote, block](NotesManager& m) { m.autoSave(weakNote, block); }));
}

void NotesManager::autoSave(const std::weak_ptr<Note>& weakNote, platform::ScreenBlock block) {
    auto note = weakNote.lock();
    // The notebook may have closed in the 0.1 s since the tick.
    if (note && note == currentNote_.lock()) {
        platform::postNotification("UserWantsToShare");
        storeNoteToDisk(note);
    }
    block.end();
}

void NotesManager::removeTempFiles(const std::vector<std::string>& paths) {
    std::vector<std::string> copy = paths;
    platform::Dispatch::globalQueue(platform::QueuePriority::Background).async([copy = std::move(copy)] {
        for (const auto& path : copy) {
            platform::log(platform::stringWithFormat("Remove file: %s", path.c_str()));
            std::error_code ec;
            if (!fs::remove(path, ec) || ec) {
                std::string description = ec ? ec.message() : "No such file or directory";
                platform::log(platform::stringWithFormat("Error (278): %s", description.c_str()));
            }
        }
    });
}

void NotesManager::removeUnnamedFiles() {
    // Only when every archive was read: a notebook that could not be read may
    // still name files that must not be lost.
    if (!allArchivesRead_) {
        return;
    }
    LibraryNames kept;
    for (const auto& note : notes_) {
        kept.merge(filesNamedBy(*note));
        // A page's own thumbnail name, also when its archive does not name it
        // yet (written just before a kill): the page's next write takes it.
        kept.merge(thumbnailsOf(*note));
    }
    // The candidates are listed now, so files made after start are never touched.
    LibraryNames doomed;
    for (const auto& name : notebookFilesInLibrary()) {
        if (!kept.count(name)) {
            doomed.insert(name);
        }
    }
    if (doomed.empty()) {
        return;
    }
    platform::Dispatch::globalQueue(platform::QueuePriority::Background).async([doomed = std::move(doomed)] {
        removeNotebookFiles(doomed, false);
    });
}

} // namespace scribora
