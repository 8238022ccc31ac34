#pragma once
// The single registry of notebooks: reads every stored notebook at start,
// makes the first-run notebook, keeps the list and the link to the notebook
// being edited, sorts for the library, adds and removes notebooks with their
// archives, saves on request and every 420 s while a notebook is open, and
// deletes dropped files in the background. The paintings, pictures and
// thumbnails of notebooks go once no archive on disk names them (LibraryFiles).

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScreenBlock.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace scribora {

class ArchivedFiles;
class Note;

class NotesManager : public std::enable_shared_from_this<NotesManager> {
public:
    static NotesManager& sharedNotesManager();
    // Drops the shared registry so the next use reads the current home folder
    // afresh (a new home folder, as in tests).
    static void resetShared();

    // The user default that turns auto-save on; written true on first start.
    static constexpr const char* kAutoSaveEnabledKey = "AutoSaveEnabled";

    // Reads Library/Data, writes the auto-save default, runs the first-run check.
    static std::shared_ptr<NotesManager> create();
    ~NotesManager();

    std::vector<std::shared_ptr<Note>> getSortedNotes() const;
    const std::vector<std::shared_ptr<Note>>& notes() const { return notes_; }

    void addNewNote(const std::shared_ptr<Note>& note);
    // Removes it from the list, then on the storage queue its archive and the
    // files no other archive names.
    void removeNote(const std::shared_ptr<Note>& note);
    // Encodes the notebook now and writes its archive on the storage queue,
    // after the thumbnails queued before it; a failure is logged and shown.
    // Once written, the files only its former archive named are removed.
    // Safe on the storage queue as well.
    void storeNoteToDisk(const std::shared_ptr<Note>& note);
    void setEditNotesMode(bool editNotesMode);
    void enableAutoSave(bool enable);
    // Deletes the files in the background, in order, logging each.
    void removeTempFiles(const std::vector<std::string>& paths);

    std::shared_ptr<Note> currentNote() const { return currentNote_.lock(); }
    void setCurrentNote(const std::shared_ptr<Note>& note) { currentNote_ = note; }

    int sortingType() const { return sortingType_; }
    void setSortingType(int type) { sortingType_ = type; }
    bool editNotesMode() const { return editNotesMode_; }
    int editMode() const { return editMode_; }
    void setEditMode(int mode) { editMode_ = mode; }
    bool isSearching() const { return isSearching_; }
    void setIsSearching(bool searching) { isSearching_ = searching; }
    int lastUsedCategory() const { return lastUsedCategory_; }
    void setLastUsedCategory(int category) { lastUsedCategory_ = category; }
    int lastUsedPaper() const { return lastUsedPaper_; }
    void setLastUsedPaper(int paper) { lastUsedPaper_ = paper; }
    bool firstRun() const { return firstRun_; }
    bool isAutoSaveRunning() const;

    static std::string archivePathForNote(const Note& note);

private:
    NotesManager() = default;
    void readNotes();
    void runFirstRunCheck();
    void autoSaveTick();
    void autoSave(const std::weak_ptr<Note>& note, platform::ScreenBlock block = {});
    void removeUnnamedFiles();

    std::vector<std::shared_ptr<Note>> notes_;
    std::weak_ptr<Note> currentNote_;
    int sortingType_ = 1;
    bool editNotesMode_ = false;
    int editMode_ = 0;
    bool isSearching_ = false;
    int lastUsedCategory_ = 0;
    int lastUsedPaper_ = 0;
    bool firstRun_ = false;
    bool allArchivesRead_ = true;
    // What each archive on disk names; used on the storage queue.
    std::shared_ptr<ArchivedFiles> archivedFiles_;
    platform::RunLoop::TimerId autoSaveTimer_ = platform::RunLoop::kNoTimer;
};

} // namespace scribora
