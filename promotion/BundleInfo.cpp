/*
 * Returns the app's version and bundle identifier from the main bundle's info dictionary, falling
 * back to a build-time value when the key is missing or holds an empty string.
 */
#include "promotion/BundleInfo.h"

#include "platform/foundation/Bundle.h"

#ifndef SCRIBORA_BUNDLE_VERSION
#define SCRIBORA_BUNDLE_VERSION "1.0"
#endif

namespace scribora::bundle_info {

namespace {

std::string infoText(const char* key, const char* fallback) {
    if (auto value = platform::Bundle::mainBundle().objectForInfoDictionaryKey(key)) {
        if (!value->asString().empty()) {
            return value->asString();
        }
    }
    return fallback;
}

} // namespace

std::string bundleVersion() {
    return infoText("CFBundleVersion", SCRIBORA_BUNDLE_VERSION);
}

std::string bundleIdentifier() {
    return infoText("CFBundleIdentifier", "com.zentrik.scribora");
}

} // namespace scribora::bundle_info
