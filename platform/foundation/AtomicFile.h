#pragma once
// Whole-file reads and atomic writes: the bytes go to a temporary file in the
// same folder, are flushed to disk, and the temporary file is renamed over the
// target, so a crash or a full disk leaves the former file whole. The folder
// is flushed after the rename, so the new file also outlives a power cut.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Returns false and describes the failure in `error` (when given).
bool writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                         std::string* error = nullptr);
// The file's bytes, or none when it cannot be read.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path, std::string* error = nullptr);

} // namespace platform
