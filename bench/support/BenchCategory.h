#pragma once
// A paper category of its own for benchmarks: `count` thumbnails, copies of
// the first paper's, in a category folder "99_Bench" (title "Bench", last
// in the folder order).

#include "model/FilesUtils.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace bench_support {

// The thumbnails' paths, in the category's order.
inline std::vector<std::string> makeBenchCategory(int count) {
    using scribora::FilesUtils;
    FilesUtils::createAllSubcategoriesForInApp();
    const std::string source = FilesUtils::getThumbsFilesListInCategory(0).at(0);
    const std::string folder = FilesUtils::inAppFolderPath() + "/99_Bench";
    std::filesystem::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/%02d_Paper%d_thumb.png", i, i);
        std::filesystem::copy_file(source, folder + name, std::filesystem::copy_options::overwrite_existing);
    }
    return FilesUtils::getThumbsFilesListInCategory(FilesUtils::getCategoryIndexByTitle("Bench"));
}

} // namespace bench_support
