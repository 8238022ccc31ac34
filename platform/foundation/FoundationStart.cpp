#include "platform/foundation/FoundationStart.h"

#include "platform/foundation/Folders.h"
#include "platform/foundation/PrivateFiles.h"
#include "platform/foundation/Settings.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace platform {

void keepPageImagesInTheHeap() {
#ifdef __GLIBC__
    // Below 64 MB from the heap, and up to 128 MB kept free at its top.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
    // The main thread's arena and one for all workers.
    mallopt(M_ARENA_MAX, 2);
#endif
}

bool startFoundation(const std::vector<std::string>& arguments, std::string* error) {
    // Before anything is made: every file of ours is the user's alone.
    keepNewFilesPrivate();
    std::string argumentError;
    auto home = Folders::homeFromArguments(arguments, &argumentError);
    if (!argumentError.empty()) {
        if (error) {
            *error = argumentError;
        }
        return false;
    }
    if (home) {
        Folders::setHome(*home);
    }
    if (!Folders::createAll()) {
        if (error) {
            *error = "cannot create the home folder " + Folders::homeFolder();
        }
        return false;
    }
    makeHomePrivate(Folders::homeFolder());
    // A damaged settings file is logged and leaves the defaults; not fatal.
    Settings::shared().loadFromHome();
    return true;
}

} // namespace platform
