/*
 * Fills the values sent to the message server from the bundle's version, the system's product
 * version, the locale, the main screen's size in pixels and the given installation identifier,
 * whose SHA-1 digest in hex becomes the odin value.
 */
#include "promotion/messages/VentiroDevice.h"

#include "promotion/BundleInfo.h"

#include "platform/foundation/DateEnvironment.h"
#include "platform/security/Digest.h"
#include "platform/security/Encoding.h"
#include "platform/ui/Screen.h"

#include <QSysInfo>
#include <cmath>

namespace scribora::ventiro_device {

std::string realLocaleIdentifier() {
    const QLocale locale = platform::DateEnvironment::locale();
    const std::string language = QLocale::languageToCode(locale.language()).toStdString();
    const std::string country = platform::DateEnvironment::countryCode();
    // A language "en" with country "GB" gives "en_GB"; with no country it is just "en".
    return country.empty() ? language : language + "_" + country;
}

VentiroDeviceValues currentValues(const std::string& installIdentifier) {
    VentiroDeviceValues values;
    values.applicationVersion = bundle_info::bundleVersion();
    values.osVersion = QSysInfo::productVersion().toStdString();
    values.locale = realLocaleIdentifier();
    values.openUdid = installIdentifier;
    // An empty identifier, as when the secret store is not loaded, leaves odin empty too.
    if (!values.openUdid.empty()) {
        values.odin = platform::hexString(platform::sha1(std::string_view(values.openUdid)));
    }
    const auto& screen = platform::Screen::mainScreen();
    const auto bounds = screen.bounds();
    // Bounds are in points, so each side is multiplied by the scale and cut toward zero: 1280 by
    // 800 at scale 2 gives "2560x1600".
    values.resolution = std::to_string(int(bounds.size.width * screen.scale())) + "x" +
                        std::to_string(int(bounds.size.height * screen.scale()));
    return values;
}

} // namespace scribora::ventiro_device
