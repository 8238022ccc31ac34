#pragma once
// The Unix modes an archive's entries carry, as libzip reads them and as
// unzip's zipinfo lists them, for checking what an unpacked archive makes.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace testing_support {

// Each entry's mode (type and permission bits) from its external attributes,
// by entry name; an entry made on another system than Unix has none.
std::map<std::string, std::optional<std::uint32_t>> zipEntryModes(const std::string& archivePath);

// The permission column `unzip -Z` lists for each entry ("drwxr-xr-x"), by
// entry name; nullopt when unzip is not installed or failed.
std::optional<std::map<std::string, std::string>> zipinfoPermissions(const std::string& archivePath);

} // namespace testing_support
