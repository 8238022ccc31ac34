/*
 * Makes one temporary folder per process on the first call to scratchFolder and removes it, with
 * its contents, when static objects are destroyed at normal exit.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <filesystem>
#include <unistd.h>

namespace fuzz {

namespace {

struct Scratch {
    Scratch() {
        // mkdtemp replaces the trailing XXXXXX in place, so pattern then holds the new folder's
        // path.
        std::string pattern = (std::filesystem::temp_directory_path() / "scribora-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            require(false, "a temporary folder can be made");
        path = pattern;
    }
    ~Scratch() {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    std::string path;
};

} // namespace

const std::string& scratchFolder() {
    static Scratch scratch;
    return scratch.path;
}

} // namespace fuzz
