#pragma once
// What the application does with its foundation before anything else runs:
// choose the home folder (--home DIR or the default), create the device
// folders in it and read the settings file.

#include <string>
#include <vector>

namespace platform {

// Returns false with a message for the user when the program cannot go on
// (a --home without folder, a home that cannot be created).
bool startFoundation(const std::vector<std::string>& arguments, std::string* error);

} // namespace platform
