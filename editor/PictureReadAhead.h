#pragma once
// Pictures read ahead on workers for a run that draws a notebook's pages one
// after another (an export): while one page is drawn, the next one's
// pictures are read, and its picture boxes take them instead of reading
// their files on the main thread. Used from the main thread only.

#include "platform/graphics/Image.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace scribora {

class Page;

class PictureReadAhead {
public:
    static PictureReadAhead& shared();

    // Keeps the pictures of these pages, starting to read those not read or
    // being read yet, and lets all others go.
    void keepPicturesOf(const std::vector<std::shared_ptr<Page>>& pages);
    // The file's picture, upright, when it is kept (waiting for it while it
    // is still being read); nullopt otherwise.
    std::optional<platform::Image> picture(const std::string& path) const;
    void clear();

private:
    // A read, done by the first of a worker and the main thread to come to it.
    struct Read;
    std::map<std::string, std::shared_ptr<Read>> pictures_;
};

} // namespace scribora
