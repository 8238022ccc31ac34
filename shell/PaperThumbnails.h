#pragma once
// Reading a category's paper thumbnails for the screens that list them (the
// notebook panel's strip and the store's grid), off the main thread.

#include "platform/graphics/Image.h"

#include <atomic>
#include <string>
#include <vector>

namespace scribora::paper_thumbnails {

// "01_Plain_thumb.png" is the paper "Plain": the file name's piece between
// its first and second "_".
std::string paperTitle(const std::string& path);

// Each file decoded by its own path, so image i is the file of path i (a
// null image where the file cannot be read). The decoding is spread over a
// few threads; each checks `cancelled` before every file, and a cancelled
// load leaves the rest null.
std::vector<platform::Image> load(const std::vector<std::string>& paths, const std::atomic<bool>& cancelled);

} // namespace scribora::paper_thumbnails
