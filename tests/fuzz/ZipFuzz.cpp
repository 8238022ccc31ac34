// The zip reader and unpacking: any bytes either fail to open or unpack into
// the target folder, and nothing is ever written outside it.

#include "platform/archive/ZipArchive.h"
#include "tests/fuzz/FuzzSupport.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path root = fs::path(fuzz::scratchFolder()) / "zip";
    const fs::path target = root / "target";
    std::error_code error;
    fs::remove_all(root, error);
    fs::create_directories(target);
    // A file beside the target that an escaping entry would replace.
    { std::ofstream(root / "beside") << "kept"; }

    auto archive = platform::ZipArchive::openData(std::vector<std::uint8_t>(data, data + size));
    if (!archive)
        return 0;
    // Small limits keep each input quick; the limits themselves are under test too.
    archive->setLimits({.maxEntryBytes = 1u << 20, .maxTotalBytes = 4u << 20, .maxEntries = 256});
    archive->entryNames();
    const auto inflated = archive->inflate();
    std::uint64_t total = 0;
    for (const auto& entry : inflated.entries)
        total += entry.fileData ? entry.fileData->size() : 0;
    fuzz::require(total <= archive->limits().maxTotalBytes, "inflating stays within the limits");
    const auto result = archive->extractTo(target.string());
    for (const auto& path : result.written) {
        const fs::path written = fs::weakly_canonical(path, error);
        const auto relative = written.lexically_relative(fs::weakly_canonical(target));
        fuzz::require(!relative.empty() && *relative.begin() != "..",
                      "a reported file lies inside the target");
    }
    for (const auto& entry : fs::recursive_directory_iterator(root, fs::directory_options::none, error)) {
        const auto relative = entry.path().lexically_relative(root);
        fuzz::require(*relative.begin() == "target" || relative == "beside",
                      "nothing lands outside the target");
    }
    std::ifstream beside(root / "beside");
    std::string text;
    beside >> text;
    fuzz::require(text == "kept", "the file beside the target is untouched");
    return 0;
}
