#pragma once
// Notebooks stored in the current home folder for the benchmarks that read
// the library: titled "Notebook i", created an hour apart, modified in an
// order that differs from their creation, as in use. What the first start
// left is there too: its mark, so no "Ideas" notebook joins them, and its
// auto-save default, so no start under test writes the defaults again. Page
// thumbnails as files only, as after the pages were once put away.

#include "model/FilesUtils.h"
#include "model/Note.h"
#include "model/NotesManager.h"
#include "model/Page.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"

#include <fstream>
#include <memory>
#include <string>

namespace bench_support {

inline void storeNotebooks(int count, int pagesEach) {
    using scribora::FilesUtils;
    std::ofstream(FilesUtils::getLibraryFolder() + "/FirstRun").close();
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setBool(true, scribora::NotesManager::kAutoSaveEnabledKey);
    defaults.synchronize();
    for (int i = 0; i < count; ++i) {
        auto note = std::make_shared<scribora::Note>();
        note->setNoteTitle("Notebook " + std::to_string(i));
        note->setDateCreated(platform::Date::dateWithTimeIntervalSince1970(1355390700.0 + i * 3600));
        note->setDateModified(
            platform::Date::dateWithTimeIntervalSince1970(1355390700.0 + (i * 7919) % count));
        for (int page = 1; page < pagesEach; ++page) {
            note->createPage();
        }
        FilesUtils::storeObject(note, scribora::NotesManager::archivePathForNote(*note));
    }
}

// Written as the page writes its thumbnail, then dropped from memory so the
// screens read the file.
inline void storeThumbnailFile(scribora::Page& page, double noteID, const platform::Image& image) {
    page.setNoteID(noteID);
    page.setPageImage(image);
    platform::Dispatch::waitUntilIdle();
    page.setPageImage(std::nullopt);
}

} // namespace bench_support
