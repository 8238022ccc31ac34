#pragma once
// The home holds notebooks with their passcode digests and a settings file
// with passwords: nothing in it is for the other users of the machine. New
// files and folders are made owner-only by the process's creation mask, and
// a home made by an older version is made owner-only once, at start.

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace platform {

// Sets the process's creation mask to 077, so every file the process makes
// is 0600 and every folder 0700. Remembers the user's own mask first.
void keepNewFilesPrivate();
// The mask the user had before keepNewFilesPrivate (the current one before it runs).
mode_t userCreationMask();
// Creates a folder and its missing parents with the modes the user's own
// mask gives, for folders of the user's that lie outside the home (the
// pictures folder). False when it cannot be made.
bool createUserFolders(const std::string& path);

// Takes the group's and others' permissions off the home, Documents, Library
// and settings.json, and off everything below Documents and Library, when
// the home itself is open to them (a home that is owner-only was made so
// before). Links are never followed. Returns the number of entries changed.
std::size_t makeHomePrivate(const std::string& home);

// Whether the group or others may read the file.
bool isReadableByOthers(const std::string& path);

} // namespace platform
