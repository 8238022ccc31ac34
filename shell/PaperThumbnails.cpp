/*
 * Derives paper titles from thumbnail file names and decodes thumbnails in parallel. In load,
 * every worker takes the next unclaimed index from a shared counter, writes only that slot, and
 * stops once the counter passes the end or cancellation is seen.
 */
#include "shell/PaperThumbnails.h"

#include "model/FilesUtils.h"
#include "platform/foundation/HelperThreads.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <filesystem>
#include <thread>

namespace scribora::paper_thumbnails {

std::string paperTitle(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    // A name with no "_" is its own title. With only one "_" the title runs to the end of the
    // name, so "01_Plain.png" gives "Plain.png".
    const auto first = name.find('_');
    if (first == std::string::npos) {
        return name;
    }
    const auto second = name.find('_', first + 1);
    return name.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

std::vector<platform::Image> load(const std::vector<std::string>& paths, const std::atomic<bool>& cancelled) {
    std::vector<platform::Image> images(paths.size());
    const double screenScale = platform::Screen::mainScreen().scale();
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // next++ is atomic, so no two workers take the same index. The vector was sized up front,
        // so each slot is written by one thread and nothing reallocates.
        for (std::size_t i = next++; i < paths.size() && !cancelled.load(); i = next++) {
            images[i] = FilesUtils::getThumbItemAtPath(paths[i], screenScale);
        }
    };
    // A helper for every 8 files, leaving half the cores to the rest of the application.
    const std::size_t helpers =
        std::min<std::size_t>(paths.size() / 8, std::max(1u, std::thread::hardware_concurrency() / 2) - 1);
    platform::runWithHelpers(helpers, work);
    return images;
}

} // namespace scribora::paper_thumbnails
