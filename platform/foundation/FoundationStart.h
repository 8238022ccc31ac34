#pragma once
// What the application does with its foundation before anything else runs:
// keep new files owner-only, choose the home folder (--home DIR or the
// default), create the device folders in it (making an older home private)
// and read the settings file.

#include <string>
#include <vector>

namespace platform {

// Returns false with a message for the user when the program cannot go on
// (a --home without folder, a home that cannot be created).
bool startFoundation(const std::vector<std::string>& arguments, std::string* error);

// Keeps blocks of the size of page images (3 to 12 MB, handed between the
// main thread and workers page after page in an export) in the heap for
// reuse. Given a fresh mapping each, unmapped when freed, every page pays
// page faults and interrupts all threads to drop the mapping. Process-wide,
// so only a program's main calls it (the application's and the benchmarks').
// The workers share one arena, so that a block one of them freed serves the
// next, rather than each worker's arena keeping the most it ever held.
void keepPageImagesInTheHeap();

} // namespace platform
