/*
 * Reads the Unix modes of a zip archive's entries in two independent ways for tests to compare:
 * from libzip's external attributes, and by parsing the listing `unzip -Z` prints. Both results
 * are keyed by entry name, so a repeated name keeps its last entry. An archive libzip cannot open
 * gives an empty map; a missing or failing unzip gives nullopt.
 */
#include "tests/support/ZipEntryModes.h"

#include "tests/support/PdfTools.h"

#include <QStandardPaths>
#include <sstream>
#include <zip.h>

namespace testing_support {

std::map<std::string, std::optional<std::uint32_t>> zipEntryModes(const std::string& archivePath) {
    std::map<std::string, std::optional<std::uint32_t>> modes;
    int code = 0;
    zip_t* archive = zip_open(archivePath.c_str(), ZIP_RDONLY, &code);
    if (!archive) {
        return modes;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        // Raw: the name's stored bytes, with no conversion of encoding.
        const char* name = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (!name ||
            zip_file_get_external_attributes(archive, zip_uint64_t(i), 0, &system, &attributes) != 0) {
            continue;
        }
        // On Unix the mode sits in the high 16 bits: attributes 0x41ED0010 give 0x41ED, which is
        // 040755 in octal, a directory with rwxr-xr-x.
        modes[name] =
            system == ZIP_OPSYS_UNIX ? std::optional<std::uint32_t>(attributes >> 16) : std::nullopt;
    }
    zip_discard(archive);
    return modes;
}

std::optional<std::map<std::string, std::string>> zipinfoPermissions(const std::string& archivePath) {
    const QString unzip = QStandardPaths::findExecutable("unzip");
    if (unzip.isEmpty()) {
        return std::nullopt;
    }
    const auto listing = runPdfTool(unzip, {"-Z", QString::fromStdString(archivePath)});
    if (!listing) {
        return std::nullopt;
    }
    // "drwxr-xr-x  3.0 unx  0 bx stor 26-Dec-16 14:20 Pages/": the name is
    // all that follows the eighth field, spaces included.
    std::map<std::string, std::string> permissions;
    std::istringstream lines(*listing);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string permission, field;
        fields >> permission;
        // Header and summary lines do not begin with a ten-character permission string and are
        // skipped.
        if (permission.size() != 10 || permission.find_first_not_of("-drwxlsStT?") != std::string::npos) {
            continue;
        }
        // Seven fields skipped: version, system, size, attribute letters, method, date and time.
        for (int i = 0; i < 7; ++i) {
            fields >> field;
        }
        std::string name;
        // std::ws drops the leading spaces; getline keeps the rest of the line, including spaces
        // inside the name.
        std::getline(fields >> std::ws, name);
        permissions[name] = permission;
    }
    return permissions;
}

} // namespace testing_support
