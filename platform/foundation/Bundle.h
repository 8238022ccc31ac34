#pragma once
// The application bundle: the folder of resources built beside the program
// (<folder of the executable>/bundle). Tests point it at <build>/bundle.

#include "platform/foundation/Plist.h"

#include <optional>
#include <string>

namespace platform {

class Bundle {
public:
    static Bundle& mainBundle();
    // Points the main bundle at another folder (tests, other layouts).
    static void setMainBundlePath(const std::string& path);

    std::string bundlePath() const;
    // The file "<name>.<type>" (or just name when type is empty) in the bundle
    // folder or the given subfolder; none when it does not exist or when the
    // name would lead outside the bundle.
    std::optional<std::string> pathForResource(const std::string& name, const std::string& ofType) const;
    std::optional<std::string> pathForResource(const std::string& name, const std::string& ofType,
                                               const std::string& inDirectory) const;
    // A value of the bundle's Info.plist ("CFBundleVersion",
    // "CFBundleIdentifier"), or none.
    std::optional<PlistValue> objectForInfoDictionaryKey(const std::string& key) const;

private:
    Bundle() = default;
};

} // namespace platform
