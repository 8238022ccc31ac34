#pragma once
// One page of a notebook: the elements placed on it, its clear flag, and its
// thumbnail (cached in memory, written as PNG to
// Library/<noteID "%f">/"Page_%f.jpg" on the storage queue).
//
// Made and changed on the main thread. The thumbnail's cache and names are
// guarded, since the grids' background loading reads and fills them too.

#include "model/StoreElement.h"
#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/Date.h"
#include "platform/graphics/Image.h"

#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class KeyedUnarchiver;
}

namespace scribora {

class Page : public platform::Archivable {
public:
    // Posted with no object by removeAllElements(): every page's box layers empty.
    static const char* const kRemoveAllElementsNotification; // "RemoveAllElements"

    // Clear, no elements, noteID 0 and no date until the notebook sets them.
    Page() = default;

    // Caches the image; with an image also queues its write on the storage
    // queue. fileName and imageFilePath are set at once, before the write.
    void setPageImage(const std::optional<platform::Image>& image);
    // The cached thumbnail, or the one loaded from the current Library
    // folder when a thumbnail was written; none when it cannot be read.
    std::optional<platform::Image> getPageImage();
    // The same, without keeping a loaded file in memory (the library's cells
    // read thumbnails of many notebooks while scrolling).
    std::optional<platform::Image> readPageImage() const;

    void addElement(std::shared_ptr<StoreElement> element);
    void removeElement(const std::shared_ptr<StoreElement>& element);
    // Empties the list and posts "RemoveAllElements".
    void removeAllElements();

    const std::vector<std::shared_ptr<StoreElement>>& elements() const { return elements_; }
    void setElements(std::vector<std::shared_ptr<StoreElement>> elements) { elements_ = std::move(elements); }

    bool clearPage() const { return clearPage_; }
    void setClearPage(bool clear) { clearPage_ = clear; }

    double noteID() const { return noteID_; }
    void setNoteID(double noteID) { noteID_ = noteID; }

    const std::optional<platform::Date>& createdDate() const { return createdDate_; }
    void setCreatedDate(std::optional<platform::Date> date) { createdDate_ = date; }

    std::optional<std::string> imageFilePath() const;
    void setImageFilePath(std::optional<std::string> path);
    std::optional<std::string> fileName() const;
    void setFileName(std::optional<std::string> name);

    // Where this page's thumbnail lives under the current Library folder.
    std::string thumbnailFolder() const;
    std::string thumbnailFileName() const;

    // Keyed archive.
    std::vector<std::string> archiveClassNames() const override;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    static std::shared_ptr<platform::Archivable> initWithCoder(platform::KeyedUnarchiver& coder);

private:
    std::vector<std::shared_ptr<StoreElement>> elements_;
    bool clearPage_ = true;
    double noteID_ = 0;
    std::optional<platform::Date> createdDate_;

    mutable std::mutex thumbnailMutex_; // guards the four below
    std::optional<std::string> fileName_;
    std::optional<std::string> imageFilePath_;
    mutable std::optional<platform::Image> pageImage_; // dropped when the page is archived
    // The last thumbnail write: a read of the file waits for it, since the
    // cached image may have been dropped before the file was written.
    std::shared_future<void> thumbnailWritten_;
};

} // namespace scribora
