#pragma once
// Flushing what was written to disk, for writes that must outlive a power
// cut: a file's bytes, and a folder's entries (which hold a rename or a new
// name). A file system that cannot flush a folder (EINVAL) is taken as done.

#include <string>

namespace platform {

// Flushes the entries of `folder`, so that a rename into it is lasting.
bool flushFolder(const std::string& folder, std::string* error = nullptr);

// Flushes every file below `folder`, then every folder below it, deepest
// first, and `folder` itself last. Writing out starts for all the files
// before the first wait, so many small files cost about one wait, not one
// each. False at the first failure, with `error` saying which.
bool flushFolderTree(const std::string& folder, std::string* error = nullptr);

// Flushes everything written to the file system that holds `path`, files and
// folders alike: one wait for a tree of many new files, which flushed one by
// one would wait once for each on a busy disk.
bool flushFileSystemOf(const std::string& path, std::string* error = nullptr);

} // namespace platform
