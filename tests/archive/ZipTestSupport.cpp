/*
 * Small file and archive helpers for the zip tests: turning text into bytes, whole-file reads and
 * writes, a sorted listing of a folder tree, and craftArchive, which builds an archive through
 * libzip with every entry name stored exactly as given.
 */
#include "tests/archive/ZipTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <zip.h>

namespace fs = std::filesystem;

namespace zip_test {

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty byte vector rather than an error.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const Bytes& data) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

std::vector<std::string> listTree(const std::string& folder) {
    std::vector<std::string> paths;
    for (auto& entry : fs::recursive_directory_iterator(folder)) {
        paths.push_back(entry.path().lexically_relative(folder).string());
    }
    // recursive_directory_iterator follows no fixed order, so the listing is sorted before
    // comparison; folders appear in it as well as files.
    std::sort(paths.begin(), paths.end());
    return paths;
}

void craftArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    // An ASSERT failure in this void helper returns from craftArchive only, so a caller has to
    // check for a fatal failure itself.
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, content] : entries) {
        if (!name.empty() && name.back() == '/') {
            // zip_dir_add normalises nothing, so "../d/" goes in as written.
            ASSERT_GE(zip_dir_add(archive, name.substr(0, name.size() - 1).c_str(), ZIP_FL_ENC_RAW), 0)
                << name;
            continue;
        }
        // The copy is handed to zip_source_buffer with freep set to 1, so libzip frees it along
        // with the source; empty content still gets a one-byte allocation.
        auto* copy = static_cast<char*>(malloc(content.size() + 1));
        std::copy(content.begin(), content.end(), copy);
        zip_source_t* source = zip_source_buffer(archive, copy, content.size(), 1);
        ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_RAW), 0) << name;
    }
    ASSERT_EQ(zip_close(archive), 0);
}

} // namespace zip_test
