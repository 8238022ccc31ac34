/*
 * Maps notebooks and the Library folder to sets of relative file names, and removes files by name
 * only after matching each name against fixed patterns. filesNamedBy and thumbnailOf derive names
 * from the model objects, and notebookFilesInLibrary lists what is on disk. removeNotebookFiles
 * does the deleting. ArchivedFiles keeps, per archive path, the names that archive holds, and
 * removes a candidate only when neither kept_ nor any archive's set still contains it.
 */
#include "model/LibraryFiles.h"

#include "model/FilesUtils.h"
#include "model/Note.h"
#include "model/Page.h"
#include "model/StoreElement.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StringFormat.h"

#include <algorithm>
#include <filesystem>
#include <regex>

namespace fs = std::filesystem;

namespace scribora {

namespace {

const std::regex& paintingName() {
    // Six digits after the point match the %f formatting of these names: "PaintImage-12.345678"
    // matches, "PaintImage-12.5" does not.
    static const std::regex pattern(R"(PaintImage-\d+\.\d{6})");
    return pattern;
}
const std::regex& pictureName() {
    static const std::regex pattern(R"(\d+\.\d{6}-image)");
    return pattern;
}
const std::regex& thumbnailFolderName() {
    static const std::regex pattern(R"(\d+\.\d{6})");
    return pattern;
}
const std::regex& thumbnailName() {
    static const std::regex pattern(R"(Page_\d+\.\d{6}\.jpg)");
    return pattern;
}

// Only files of these kinds are ever removed: an archive read from disk may
// name anything.
bool isNotebookFile(const std::string& name) {
    // A name without a slash must be a painting or a picture. With one, the part before the first
    // slash must be a thumbnail folder and all the rest a thumbnail file, so "a/b/c" never
    // matches.
    const auto slash = name.find('/');
    if (slash == std::string::npos) {
        return std::regex_match(name, paintingName()) || std::regex_match(name, pictureName());
    }
    return std::regex_match(name.substr(0, slash), thumbnailFolderName()) &&
           std::regex_match(name.substr(slash + 1), thumbnailName());
}

std::string thumbnailName(const Page& page, const std::string& file) {
    // %f gives the noteID with six decimals: noteID 12.5 and "Page_3.250000.jpg" give
    // "12.500000/Page_3.250000.jpg".
    return platform::stringWithFormat("%f/%s", page.noteID(), file.c_str());
}

} // namespace

LibraryNames filesNamedBy(const Page& page) {
    LibraryNames names;
    for (const auto& element : page.elements()) {
        if (auto path = element->contentFilePath()) {
            // Only the last path component is kept, as names are relative to the Library folder.
            names.insert(fs::path(*path).filename().string());
        }
    }
    if (auto stored = page.fileName()) {
        if (auto path = FilesUtils::pathForStoredName(page.thumbnailFolder(), *stored)) {
            names.insert(thumbnailName(page, fs::path(*path).filename().string()));
        }
    }
    return names;
}

LibraryNames filesNamedBy(const Note& note) {
    LibraryNames names;
    for (const auto& page : note.pages()) {
        names.merge(filesNamedBy(*page));
    }
    return names;
}

LibraryNames thumbnailOf(const Page& page) {
    return {thumbnailName(page, page.thumbnailFileName())};
}

LibraryNames thumbnailsOf(const Note& note) {
    LibraryNames names;
    for (const auto& page : note.pages()) {
        names.merge(thumbnailOf(*page));
    }
    return names;
}

LibraryNames notebookFilesInLibrary() {
    LibraryNames names;
    const fs::path library = FilesUtils::getLibraryFolder();
    std::error_code error;
    // An iteration error ends the walk and returns the names found so far. A type error on one
    // entry makes both checks false, so only that entry is skipped.
    for (fs::directory_iterator it(library, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (it->is_regular_file(typeError)) {
            if (isNotebookFile(name)) {
                names.insert(name);
            }
        } else if (it->is_directory(typeError) && std::regex_match(name, thumbnailFolderName())) {
            std::error_code inner;
            for (fs::directory_iterator thumb(it->path(), inner), last; !inner && thumb != last;
                 thumb.increment(inner)) {
                const std::string file = thumb->path().filename().string();
                if (std::regex_match(file, thumbnailName())) {
                    names.insert(name + "/" + file);
                }
            }
        }
    }
    return names;
}

std::size_t removeNotebookFiles(const LibraryNames& names, bool removeEmptyFolders) {
    const fs::path library = FilesUtils::getLibraryFolder();
    std::size_t removed = 0;
    LibraryNames folders;
    for (const auto& name : names) {
        if (!isNotebookFile(name)) {
            continue;
        }
        std::error_code error;
        // remove returns false without an error for a file already gone; such a file is neither
        // counted nor logged.
        if (fs::remove(library / name, error)) {
            ++removed;
        } else if (error) {
            platform::log(platform::stringWithFormat("Can't delete the file: %s: %s", name.c_str(),
                                                     error.message().c_str()));
        }
        if (const auto slash = name.find('/'); slash != std::string::npos) {
            folders.insert(name.substr(0, slash));
        }
    }
    // Folders are checked only after every file has been removed, so a folder this call emptied
    // can go too.
    for (const auto& folder : removeEmptyFolders ? folders : LibraryNames()) {
        std::error_code error;
        if (fs::is_empty(library / folder, error) && !error) {
            fs::remove(library / folder, error);
        }
    }
    if (removed > 0) {
        platform::log(platform::stringWithFormat("Removed %zu files no notebook names", removed));
    }
    return removed;
}

ArchivedFiles::ArchivedFiles(std::map<std::string, LibraryNames> named, LibraryNames kept)
    : named_(std::move(named)), kept_(std::move(kept)) {}

void ArchivedFiles::archiveWritten(const std::string& archive, LibraryNames names, LibraryNames letGo) {
    // The archive's former names join letGo, and its entry is replaced, or created when new. For
    // example, former {x,y}, names {y,z} and letGo {w} give candidates {w,x,y}. Minus {y,z} that
    // leaves {w,x}, each removed unless another archive or kept_ names it.
    letGo.merge(std::exchange(named_[archive], std::move(names)));
    const LibraryNames& now = named_[archive];
    LibraryNames dropped;
    // set_difference needs sorted ranges, which std::set provides.
    std::set_difference(letGo.begin(), letGo.end(), now.begin(), now.end(),
                        std::inserter(dropped, dropped.end()));
    removeUnnamed(dropped);
}

void ArchivedFiles::archiveRemoved(const std::string& archive, const LibraryNames& alsoNamed) {
    LibraryNames candidates = alsoNamed;
    if (auto found = named_.find(archive); found != named_.end()) {
        candidates.merge(found->second);
        // Erased before the check, so the archive's own entry no longer keeps its files.
        named_.erase(found);
    }
    removeUnnamed(candidates);
}

void ArchivedFiles::removeUnnamed(const LibraryNames& candidates) {
    LibraryNames doomed;
    for (const auto& name : candidates) {
        const bool named = kept_.count(name) ||
                           std::any_of(named_.begin(), named_.end(),
                                       [&](const auto& archive) { return archive.second.count(name) > 0; });
        if (!named) {
            doomed.insert(name);
        }
    }
    if (doomed.empty()) {
        return;
    }
    removeNotebookFiles(doomed, true);
}

} // namespace scribora
