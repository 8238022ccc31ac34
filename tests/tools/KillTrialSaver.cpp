// Saves the kill trial's notebooks over and over as the application does
// (the registry started, thumbnails queued, then the notebook stored) until
// it is killed. After each finished save it prints "<index> <generation>".
//
//   kill_trial_saver HOME FIRST_GENERATION   saves until killed
//   kill_trial_saver --serve HOME            for each FIRST_GENERATION read from
//       stdin, starts a saving child (printing "pid <pid>") and prints "ended"
//       once it is gone: a forked child starts in a millisecond where a fresh
//       program takes a tenth of a second to load its libraries.

#include "model/NotesManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Folders.h"
#include "tests/tools/KillTrialNotebook.h"

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace {

[[noreturn]] void saveUntilKilled(const char* home, long firstGeneration) {
    platform::Folders::setHome(home);
    if (!platform::Folders::createAll()) {
        std::_Exit(1);
    }
    auto manager = scribora::NotesManager::create();
    platform::Dispatch::waitUntilIdle();
    for (long generation = firstGeneration;; ++generation) {
        for (int index = 0; index < kill_trial::kNotebooks; ++index) {
            manager->storeNoteToDisk(kill_trial::notebook(index, generation));
            platform::Dispatch::waitUntilIdle();
            // One write per line, so a line is never cut by the kill.
            std::printf("%d %ld\n", index, generation);
            std::fflush(stdout);
        }
    }
}

// No thread is started before the fork: the pool starts in each child.
int serve(const char* home) {
    long firstGeneration = 0;
    while (std::scanf("%ld", &firstGeneration) == 1) {
        const pid_t child = ::fork();
        if (child < 0) {
            return 1;
        }
        if (child == 0) {
            saveUntilKilled(home, firstGeneration);
        }
        std::printf("pid %d\n", static_cast<int>(child));
        std::fflush(stdout);
        int status = 0;
        ::waitpid(child, &status, 0);
        std::printf("ended\n");
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--serve") {
        return serve(argv[2]);
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s HOME FIRST_GENERATION | --serve HOME\n", argv[0]);
        return 2;
    }
    saveUntilKilled(argv[1], std::atol(argv[2]));
}
