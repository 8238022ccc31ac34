#pragma once
// Checks on the entry names of zip archives, which are outside input: a name
// must stay inside the folder it is unpacked into.

#include <optional>
#include <string>

namespace platform {

// The name in a normal form ("a/./b//c" -> "a/b/c"; a trailing "/" marks a
// folder and is kept), or none when the name is empty, absolute, names the
// folder itself, or has a ".." component anywhere.
std::optional<std::string> safeZipEntryName(const std::string& name);

} // namespace platform
