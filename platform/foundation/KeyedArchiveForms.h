#pragma once
// The names and forms of the platform's keyed archive, shared by the archiver
// and the unarchiver so that each is defined once.

#include "platform/foundation/ArchiveValue.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::archive_forms {

inline constexpr const char* archiverName = "NSKeyedArchiver";
inline constexpr std::uint64_t archiverVersion = 100000;
inline constexpr const char* nullObjectName = "$null";
// Objects inside objects, for writing and reading alike, so that what is
// written can always be read back; far deeper than anything the system
// writes, and shallow enough for a background thread's stack.
inline constexpr int maximumObjectDepth = 256;

inline constexpr const char* keyArchiver = "$archiver";
inline constexpr const char* keyVersion = "$version";
inline constexpr const char* keyTop = "$top";
inline constexpr const char* keyObjects = "$objects";
inline constexpr const char* keyRoot = "root";
inline constexpr const char* keyClass = "$class";
inline constexpr const char* keyClassName = "$classname";
inline constexpr const char* keyClasses = "$classes";

inline constexpr const char* keyNSObjects = "NS.objects";
inline constexpr const char* keyNSKeys = "NS.keys";
inline constexpr const char* keyTime = "NS.time";
inline constexpr const char* keyNSString = "NS.string";
inline constexpr const char* keyNSBytes = "NS.bytes";
inline constexpr const char* keyNSData = "NS.data";

inline constexpr const char* keyFontName = "UIFontName";
inline constexpr const char* keyFontFamilyName = "UIFontFamilyName";
inline constexpr const char* keyFontPointSize = "UIFontPointSize";
inline constexpr const char* keySystemFont = "UISystemFont";

inline constexpr const char* keyColorComponentCount = "UIColorComponentCount";
inline constexpr const char* keyRed = "UIRed";
inline constexpr const char* keyGreen = "UIGreen";
inline constexpr const char* keyBlue = "UIBlue";
inline constexpr const char* keyAlpha = "UIAlpha";
inline constexpr const char* keyWhite = "UIWhite";
inline constexpr const char* keyRGB = "NSRGB";
inline constexpr const char* keyNSWhite = "NSWhite";
inline constexpr const char* keyColorSpace = "NSColorSpace";

inline const std::vector<std::string>& dateClasses() {
    static const std::vector<std::string> classes{"NSDate", "NSObject"};
    return classes;
}

inline const std::vector<std::string>& fontClasses() {
    static const std::vector<std::string> classes{"UIFont", "NSObject"};
    return classes;
}

inline const std::vector<std::string>& colorClasses() {
    static const std::vector<std::string> classes{"UIColor", "NSObject"};
    return classes;
}

inline const std::vector<std::string>& arrayClasses(ArchiveMutability mutability) {
    static const std::vector<std::string> mutableClasses{"NSMutableArray", "NSArray", "NSObject"};
    static const std::vector<std::string> immutableClasses{"NSArray", "NSObject"};
    return mutability == ArchiveMutability::Mutable ? mutableClasses : immutableClasses;
}

inline const std::vector<std::string>& dictionaryClasses(ArchiveMutability mutability) {
    static const std::vector<std::string> mutableClasses{"NSMutableDictionary", "NSDictionary", "NSObject"};
    static const std::vector<std::string> immutableClasses{"NSDictionary", "NSObject"};
    return mutability == ArchiveMutability::Mutable ? mutableClasses : immutableClasses;
}

// "NSRGB": the components as decimal text separated by spaces, ending in a
// NUL byte as the platform writes it; the shortest text that reads back as
// the same value.
inline std::vector<std::uint8_t> rgbText(const ArchivedColor& color) {
    std::string text;
    for (double component : {color.red, color.green, color.blue}) {
        if (!text.empty())
            text += ' ';
        char buffer[32];
        auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, component);
        text.append(buffer, error == std::errc() ? end : buffer);
    }
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

} // namespace platform::archive_forms
