#pragma once
// The files of notebooks in the Library folder, by their names relative to
// it: paintings ("PaintImage-%f"), pictures ("%f-image") and page thumbnails
// ("<noteID %f>/Page_%f.jpg"). A file goes once no archive on disk names it:
// at start for files no archive names (NotesManager), and after each archive
// write or removal for the files that archive let go of (ArchivedFiles).

#include <map>
#include <set>
#include <string>

namespace scribora {

class Note;
class Page;

using LibraryNames = std::set<std::string>;

// The files the notebook, or one page, names, as its archive names them.
LibraryNames filesNamedBy(const Note& note);
LibraryNames filesNamedBy(const Page& page);
// The names a page's thumbnail write would take, named or not yet.
LibraryNames thumbnailsOf(const Note& note);
LibraryNames thumbnailOf(const Page& page);
// Every file of those kinds in the Library folder now.
LibraryNames notebookFilesInLibrary();
// Removes the files (of those kinds only), and with `removeEmptyFolders` the
// thumbnail folders they leave empty (on the storage queue only, which also
// makes them); returns how many files went, and logs it.
std::size_t removeNotebookFiles(const LibraryNames& names, bool removeEmptyFolders);

// Which files each archive on disk names, so that a file is removed once
// the last archive naming it has been written without it or removed. Lives
// on the storage queue, where every archive is written and removed, so it
// follows the disk in order; an archive's write must be on disk (flushed)
// before archiveWritten is told, so a kill at any moment leaves every file
// that a written archive names.
class ArchivedFiles {
public:
    // `named`: what each archive on disk names, by the archive's path.
    // `kept`: files never removed (those on disk at start when some archive
    // could not be read, as it may name them).
    ArchivedFiles(std::map<std::string, LibraryNames> named, LibraryNames kept);

    // The archive is on disk, naming `names`: the files it named before, and
    // `letGo` (those of its pages removed since, perhaps never written), that
    // no archive names now are removed.
    void archiveWritten(const std::string& archive, LibraryNames names, LibraryNames letGo = {});
    // The archive is gone from disk: the files it named, and `alsoNamed` (its
    // notebook's own, perhaps not written yet), that no archive names are removed.
    void archiveRemoved(const std::string& archive, const LibraryNames& alsoNamed);

private:
    void removeUnnamed(const LibraryNames& candidates);

    std::map<std::string, LibraryNames> named_;
    LibraryNames kept_;
};

} // namespace scribora
