#include "editor/PictureReadAhead.h"

#include "editor/PictureFile.h"
#include "model/Page.h"
#include "model/StoreElement.h"
#include "platform/foundation/Dispatch.h"

#include <atomic>
#include <future>

namespace scribora {

struct PictureReadAhead::Read {
    explicit Read(std::string path) : path(std::move(path)), picture(promise.get_future().share()) {}

    void run() {
        if (claimed.exchange(true)) {
            return;
        }
        platform::Image image;
        try {
            image = PictureFile::readUpright(path);
        } catch (...) { // out of memory: the box reads it again itself
        }
        promise.set_value(std::move(image));
    }

    const std::string path;
    std::atomic<bool> claimed{false};
    std::promise<platform::Image> promise;
    std::shared_future<platform::Image> picture;
};

PictureReadAhead& PictureReadAhead::shared() {
    static PictureReadAhead readAhead;
    return readAhead;
}

void PictureReadAhead::keepPicturesOf(const std::vector<std::shared_ptr<Page>>& pages) {
    std::map<std::string, std::shared_ptr<Read>> kept;
    for (const auto& page : pages) {
        if (!page) {
            continue;
        }
        for (const auto& element : page->elements()) {
            if (!element || element->elementType() != StoreElement::Picture) {
                continue;
            }
            const auto path = element->contentFilePath();
            if (!path || kept.count(*path)) {
                continue;
            }
            if (const auto found = pictures_.find(*path); found != pictures_.end()) {
                kept.emplace(*path, found->second);
                continue;
            }
            auto read = std::make_shared<Read>(*path);
            kept.emplace(*path, read);
            // Ahead of the page encodings queued before it: the main thread
            // needs it at one of the next pages.
            platform::Dispatch::globalQueue(platform::QueuePriority::High).async([read] { read->run(); });
        }
    }
    pictures_ = std::move(kept);
}

std::optional<platform::Image> PictureReadAhead::picture(const std::string& path) const {
    const auto found = pictures_.find(path);
    if (found == pictures_.end()) {
        return std::nullopt;
    }
    // Read here when no worker has come to it yet, rather than wait.
    found->second->run();
    const auto& picture = found->second->picture.get();
    if (picture.isNull()) {
        return std::nullopt; // a failed read is left to the box, which reports it
    }
    return picture;
}

void PictureReadAhead::clear() {
    pictures_.clear();
}

} // namespace scribora
