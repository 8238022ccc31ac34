#pragma once
// The user's pictures folder, as the XDG user directories give it:
// XDG_PICTURES_DIR from the environment, else from the user's
// $XDG_CONFIG_HOME/user-dirs.dirs ("$HOME/..." or an absolute path), else
// ~/Pictures. A relative value, or one naming the home itself, is ignored.
// The photo picker reads it and photo sharing writes into it.

#include <optional>
#include <string>

namespace platform {

// None when no home can be found.
std::optional<std::string> picturesLocation();

} // namespace platform
