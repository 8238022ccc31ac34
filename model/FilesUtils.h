#pragma once
// Where every file of the system lives, and the small file operations that the
// other subsystems use instead of touching the file system themselves.
//
// Class-wide operations only and no state, so they may run on any thread. The
// three device folders (Documents, Library, Library/Caches) come from the
// platform's folder layout; the getters rebuild every path on each call, so a
// moved home folder is followed at once. Failures are logged with fixed texts
// and show to the caller only as the NO or none that an operation returns.

#include "platform/foundation/ArchiveValue.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace scribora {

class Note;
class InAppObject;

class FilesUtils {
public:
    FilesUtils() = delete;

    // Folders. The working folders are made on demand by their getters.
    static std::string getDocumentsFolder();
    static std::string getLibraryFolder();
    static std::string getCachesFolder();
    static std::string getTempFolder();       // Caches/Temp
    static std::string getTempImagesFolder(); // Caches/Temp/Pages
    static std::string getUndoFolder();       // Caches/Undo
    static std::string getDataFolder();       // Library/Data
    static std::string getInAppFolder();      // Library/InApp
    // Library/InApp without making it, for readers: the first start unpacks
    // the paper packs only when nothing stands there yet.
    static std::string inAppFolderPath();

    // NO when anything already stands at the path; missing parents are not made.
    static bool createFolder(const std::string& path);
    static bool copyFile(const std::string& from, const std::string& toFile);
    static bool removeFile(const std::string& path);
    // Removes every entry but ".InternalData"; stops at the first failure.
    static bool removeAllFilesInFolder(const std::string& path);
    // Entry names in name order, or none when the folder cannot be listed.
    static std::optional<std::vector<std::string>> getAllFilesInFolder(const std::string& path);

    // Writes the object (a notebook, a list) as the root of a keyed archive,
    // atomically: a failed write leaves the former file whole.
    static bool storeObject(const platform::ArchiveValue& object, const std::string& toFile);
    // Every notebook archive in Library/Data that can be read, in name order;
    // `archivePaths` (when given) gets the path each was read from.
    static std::vector<std::shared_ptr<Note>>
    getNotesFromDisk(std::vector<std::string>* archivePaths = nullptr);
    // Writes the image as PNG to Library/"%f-image"; the bare name, or none
    // when the file could not be written.
    static std::optional<std::string> storeImage(const platform::Image& image);

    // Helpers shared by the model's writers and readers.

    // Copies without logging; the error's description goes to `errorDescription`.
    static bool copyItem(const std::string& from, const std::string& toFile, std::string* errorDescription);

    // Leftovers of an interrupted atomic write; listings of archives skip them.
    static bool isTemporaryFileName(const std::string& name);
    // Deletes such leftovers, at start, before anything writes: only regular
    // files with that name, only in the folders we write atomically into
    // (Library, Library/Data, Library/Preferences, the thumbnail folders
    // Library/<notebook id>, Caches/Undo), and the staging folders of pack
    // downloads that were cut short.
    static void removeInterruptedWriteLeftovers();
    // Joins the last `components` parts of a stored name under a folder; none
    // when a part is empty, "." or "..", so a name read from a file can never
    // point outside the folder.
    static std::optional<std::string> pathForStoredName(const std::string& folder,
                                                        const std::string& storedName, int components = 1);
    // A file name made from the time now with `format` ("PaintImage-%f",
    // "%f-image") that no file in the folder has and that was not handed out
    // before in this process, so two quick calls never share a name.
    static std::string uniqueTimeName(const char* format, const std::string& folder);
    // "folder/name", as stored paths are written.
    static std::string joined(const std::string& folder, const std::string& name);

    // ---- Paper packs (Library/InApp); defined in FilesUtilsPaperPacks.cpp ----

    // Unpacks the bundle's 22 pack archives on the first start only, through
    // a staging folder renamed into place once all are in and flushed (one
    // sync of their file system). Any thread; the start calls it off the
    // interface thread.
    static void createAllSubcategoriesForInApp();
    // Unpacks a downloaded pack into the paper folder and deletes the archive;
    // NO when the archive could not be opened or an entry was refused or lost.
    static bool unzipInAppArchive(const std::string& path);
    // Category titles in folder order (folder names without "NN_").
    static std::vector<std::string> getCategories();
    // platform::kNotFound when no category has the title.
    static int getCategoryIndexByTitle(const std::string& title);
    // Full paths in name order; empty for an index outside the categories.
    static std::vector<std::string> getFilesListInCategory(int index);
    static std::vector<std::string> getThumbsFilesListInCategory(int index);
    // The thumbnails loaded; files that cannot be loaded are left out.
    static std::vector<platform::Image> getThumbsItemsInCategory(int index, double screenScale);
    // One thumbnail (its sharper twin on a screen of scale 2); a null image
    // when it cannot be loaded. Any thread.
    static platform::Image getThumbItemAtPath(const std::string& path, double screenScale);
    // The stored pack catalogue (Library/InAppData), or none when unreadable.
    static std::optional<std::vector<std::shared_ptr<InAppObject>>> getInAppObjects();
    // The catalogue's file, and its bytes for a list (none when it cannot be
    // encoded); InAppManager writes them.
    static std::string inAppCatalogueFilePath();
    static std::optional<std::vector<std::uint8_t>>
    archivedInAppObjects(const std::vector<std::shared_ptr<InAppObject>>& list);
    // The category folders, sorted, directories only: the one list every
    // index above refers to.
    static std::vector<std::string> getCategoryFolders();

    // ---- end of paper packs ----

private:
    // Each pack download is unpacked into a fresh folder like this in Library
    // first; one left at start was cut short.
    static constexpr const char* kDownloadStagingPrefix = ".InApp-download-";
};

} // namespace scribora
