#pragma once
// A notebook's stored page files read ahead on workers, for a run that draws
// its pages one after another (an export): while one page is drawn, the next
// ones' pictures and drawings are read, and their page views take them
// instead of reading the files on the main thread. Used from the main thread
// only.

#include "platform/graphics/Image.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace scribora {

class Page;

class PageReadAhead {
public:
    // The size a page's stored drawing is read at.
    struct PaintingSize {
        int pixelWidth = 0;
        int pixelHeight = 0;
        double scale = 1.0;
        bool operator==(const PaintingSize&) const = default;
    };

    static PageReadAhead& shared();

    // Keeps the files of these pages, starting to read those not read or
    // being read yet, and lets all others go. Drawings are read at
    // `painting`'s size.
    void keepFilesOf(const std::vector<std::shared_ptr<Page>>& pages, const PaintingSize& painting);
    // The file's picture, upright, when it is kept (waiting for it while it
    // is still being read); nullopt otherwise.
    std::optional<platform::Image> picture(const std::string& path) const;
    // The stored drawing, when it is kept and read at this size.
    std::optional<platform::Image> painting(const std::string& path, const PaintingSize& size) const;
    void clear();

private:
    // A read, done by the first of a worker and the main thread to come to it.
    struct Read;
    std::optional<platform::Image> take(const std::string& path, bool painting) const;

    std::map<std::string, std::shared_ptr<Read>> files_;
    PaintingSize paintingSize_;
};

} // namespace scribora
