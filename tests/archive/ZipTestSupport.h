#pragma once
// Helpers for the zip tests: files on disk and archives crafted with libzip
// directly, so that names our writer refuses can still be put in an archive.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zip_test {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const std::string& text);
Bytes readFile(const std::string& path);
void writeFile(const std::string& path, const Bytes& data);
// Every path below `folder`, relative to it, sorted.
std::vector<std::string> listTree(const std::string& folder);

// Writes an archive with the given raw entry names (a name ending in "/" is a
// folder entry) exactly as given, bypassing every check.
void craftArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries);

} // namespace zip_test
