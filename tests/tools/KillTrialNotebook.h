#pragma once
// The notebooks of the kill trial, shared by the saver program and the test
// that kills it: notebook `index` at generation `generation` has a title
// naming both and 1 + generation % 4 pages, each with a thumbnail and a
// painting and a picture of its own (so each save lets the former ones go).

#include "model/FilesUtils.h"
#include "model/Note.h"
#include "model/Page.h"
#include "model/StoreElement.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Date.h"
#include "platform/graphics/Image.h"

#include <QImage>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace kill_trial {

constexpr int kNotebooks = 3;

inline double noteIdOf(int index) {
    return 1700000000.0 + index;
}

inline int pageCountOf(long generation) {
    return 1 + static_cast<int>(generation % 4);
}

inline std::string titleOf(int index, long generation) {
    return "notebook " + std::to_string(index) + " generation " + std::to_string(generation);
}

// Made as the editor leaves a notebook: thumbnails queued on the storage
// queue before the notebook is stored.
inline std::shared_ptr<scribora::Note> notebook(int index, long generation) {
    auto note = std::make_shared<scribora::Note>();
    note->setDateCreated(platform::Date::dateWithTimeIntervalSince1970(noteIdOf(index)));
    note->setNoteTitle(titleOf(index, generation));
    while (static_cast<int>(note->pages().size()) < pageCountOf(generation)) {
        note->createPage();
    }
    int number = 0;
    for (const auto& page : note->pages()) {
        page->setNoteID(note->noteID());
        // A creation time of its own per generation names a fresh thumbnail.
        page->setCreatedDate(platform::Date::dateWithTimeIntervalSince1970(1e9 + generation * 10.0 + number));
        QImage pixels(64, 80, QImage::Format_ARGB32_Premultiplied);
        pixels.fill(QColor::fromRgb(static_cast<int>(generation % 256), number * 40, index * 80));
        page->setClearPage(false);
        page->setPageImage(platform::Image(pixels));
        // As the painting surface commits: its snapshot copied into a new file.
        const std::string snapshot = scribora::FilesUtils::getUndoFolder() + "/kill-trial-snapshot";
        const std::vector<std::uint8_t> bytes(64 * 80 * 4, static_cast<std::uint8_t>(generation));
        platform::writeFileAtomically(snapshot, bytes);
        auto painting = std::make_shared<scribora::StoreElement>();
        painting->setElementType(scribora::StoreElement::Painting);
        painting->setElementContent(snapshot);
        page->addElement(painting);
        if (auto name = scribora::FilesUtils::storeImage(platform::Image(pixels))) {
            auto picture = std::make_shared<scribora::StoreElement>();
            picture->setElementType(scribora::StoreElement::Picture);
            picture->setElementContent(*name);
            page->addElement(picture);
        }
        ++number;
    }
    return note;
}

// The notebook index and generation a stored title names; false when it names none.
inline bool parseTitle(const std::string& title, int& index, long& generation) {
    return std::sscanf(title.c_str(), "notebook %d generation %ld", &index, &generation) == 2;
}

} // namespace kill_trial
