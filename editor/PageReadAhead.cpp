/*
 * Keeps one Read per file path. Each Read is run once, either by a high-priority worker or by the
 * main thread in take, whichever comes first, and its result goes through a promise into a shared
 * future that any number of takes can wait on. keepFilesOf rebuilds the map on each call: entries
 * still wanted are reused, new ones are started, and the rest are dropped. A read still running
 * keeps its Read alive through the worker's captured shared_ptr.
 */
#include "editor/PageReadAhead.h"

#include "editor/PictureFile.h"
#include "model/Page.h"
#include "model/StoreElement.h"
#include "platform/foundation/Dispatch.h"

#include <atomic>
#include <functional>
#include <future>

namespace scribora {

struct PageReadAhead::Read {
    Read(std::function<platform::Image()> reader, bool painting)
        : reader(std::move(reader)), painting(painting), image(promise.get_future().share()) {}

    void run() {
        // exchange hands back the old value, so only the first caller sees false and reads.
        // set_value therefore runs only once, and a later caller waits on the future instead.
        if (claimed.exchange(true)) {
            return;
        }
        platform::Image read;
        try {
            read = reader();
        } catch (...) { // out of memory: the page view reads it again itself
        }
        // This is reached even after a throw, so a waiter in take never blocks forever.
        promise.set_value(std::move(read));
    }

    const std::function<platform::Image()> reader;
    const bool painting;
    std::atomic<bool> claimed{false};
    std::promise<platform::Image> promise;
    std::shared_future<platform::Image> image;
};

PageReadAhead& PageReadAhead::shared() {
    static PageReadAhead readAhead;
    return readAhead;
}

void PageReadAhead::keepFilesOf(const std::vector<std::shared_ptr<Page>>& pages,
                                const PaintingSize& painting) {
    // A stored drawing read at another size cannot be reused and is read again; pictures are
    // reused whatever the size.
    const bool sameSize = painting == paintingSize_;
    std::map<std::string, std::shared_ptr<Read>> kept;
    for (const auto& page : pages) {
        if (!page) {
            continue;
        }
        for (const auto& element : page->elements()) {
            const bool isPainting = element && element->elementType() == StoreElement::Painting;
            if (!element || (!isPainting && element->elementType() != StoreElement::Picture)) {
                continue;
            }
            const auto path = element->contentFilePath();
            // Elements without a file are skipped. For a path seen twice, the first element's type
            // decides, and a take of the other type then gets nullopt.
            if (!path || kept.count(*path)) {
                continue;
            }
            // An entry whose read is still in progress is reused as it is, so no file is read
            // twice.
            if (const auto found = files_.find(*path); found != files_.end() && (!isPainting || sameSize)) {
                kept.emplace(*path, found->second);
                continue;
            }
            std::function<platform::Image()> reader;
            if (isPainting) {
                // `painting` is captured by value, since the reader runs later on a worker.
                reader = [path = *path, painting] {
                    return platform::Image::fromRawRGBAFile(path, painting.pixelWidth, painting.pixelHeight,
                                                            painting.scale);
                };
            } else {
                reader = [path = *path] { return PictureFile::readUpright(path); };
            }
            auto read = std::make_shared<Read>(std::move(reader), isPainting);
            kept.emplace(*path, read);
            // Ahead of the page encodings queued before it: the main thread
            // needs it at one of the next pages.
            platform::Dispatch::globalQueue(platform::QueuePriority::High).async([read] { read->run(); });
        }
    }
    // Entries left out of `kept` are released here.
    files_ = std::move(kept);
    paintingSize_ = painting;
}

std::optional<platform::Image> PageReadAhead::take(const std::string& path, bool painting) const {
    const auto found = files_.find(path);
    // Nullopt when the path is not kept or was kept as the other kind of file.
    if (found == files_.end() || found->second->painting != painting) {
        return std::nullopt;
    }
    // Read here when no worker has come to it yet, rather than wait.
    found->second->run();
    // When a worker claimed the read first, get() blocks until it has finished.
    const auto& image = found->second->image.get();
    if (image.isNull()) {
        return std::nullopt; // a failed read is left to the page view, which reports it
    }
    return image;
}

std::optional<platform::Image> PageReadAhead::picture(const std::string& path) const {
    return take(path, false);
}

std::optional<platform::Image> PageReadAhead::painting(const std::string& path,
                                                       const PaintingSize& size) const {
    // Checked before the lookup: a drawing read at another size is never handed out.
    if (!(size == paintingSize_)) {
        return std::nullopt;
    }
    return take(path, true);
}

void PageReadAhead::clear() {
    files_.clear();
}

} // namespace scribora
