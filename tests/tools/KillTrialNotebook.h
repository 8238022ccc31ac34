#pragma once
// The notebooks of the kill trial, shared by the saver program and the test
// that kills it: notebook `index` at generation `generation` has a title
// naming both and 1 + generation % 4 pages, each with a thumbnail.

#include "model/Note.h"
#include "model/Page.h"
#include "platform/foundation/Date.h"
#include "platform/graphics/Image.h"

#include <QImage>
#include <cstdio>
#include <memory>
#include <string>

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
        ++number;
    }
    return note;
}

// The notebook index and generation a stored title names; false when it names none.
inline bool parseTitle(const std::string& title, int& index, long& generation) {
    return std::sscanf(title.c_str(), "notebook %d generation %ld", &index, &generation) == 2;
}

} // namespace kill_trial
