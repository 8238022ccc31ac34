#pragma once
// The application's identity as the promotion clients report and store it:
// its version and its bundle identifier, from the bundle's Info.plist when it
// has one, else from the build.

#include <string>

namespace scribora::bundle_info {

// CFBundleVersion.
std::string bundleVersion();
// CFBundleIdentifier ("com.zentrik.scribora").
std::string bundleIdentifier();

} // namespace scribora::bundle_info
