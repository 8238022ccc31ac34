#pragma once
// The names of the renderer's outputs, defined once: page files named by
// the page's 0-based index, notebook files by the notebook's title, each
// with the share stamp of the time the name is made. A title is made safe
// before it names a file, so no title can lead outside the temporary folder
// or make a name the file system refuses.

#include <optional>
#include <string>

namespace scribora {

class SharingFileNames {
public:
    SharingFileNames() = delete;

    // Titles keep at most this many bytes, so every name fits a file name.
    static constexpr std::size_t kMaximumTitleBytes = 200;

    // "2026-12-14 - 9-05" for now.
    static std::string shareStamp();

    static std::string pageImageName(int index, const std::string& stamp); // "Page %d %@.jpg"
    static std::string pagePdfName(int index, const std::string& stamp);   // "Page %d %@.pdf"
    static std::string pageFileName(int index);                            // "Page %d.jpg"
    static std::string noteArchiveName(const std::optional<std::string>& title,
                                       const std::string& stamp); // "%@ %@.zip"
    static std::string notePdfName(const std::optional<std::string>& title,
                                   const std::string& stamp); // "%@ %@.pdf"

    // The title with "/", "\", control characters and the others that file
    // systems or archives refuse replaced by "-", cut to kMaximumTitleBytes
    // at a character boundary; no title, an empty one, "." or ".." become
    // "Notebook".
    static std::string safeTitle(const std::optional<std::string>& title);

    // A name that stays inside the folder it is joined to: not empty, no
    // separator, not "." or "..", no control character.
    static bool isPlainFileName(const std::string& name);
};

} // namespace scribora
