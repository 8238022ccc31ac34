#include "promotion/messages/VentiroDevice.h"

#include "promotion/BundleInfo.h"

#include "platform/foundation/DateEnvironment.h"
#include "platform/foundation/Log.h"
#include "platform/security/Digest.h"
#include "platform/security/Encoding.h"
#include "platform/security/KeyDerivation.h"
#include "platform/security/SecretStore.h"
#include "platform/ui/Screen.h"

#include <QSysInfo>
#include <cmath>
#include <mutex>

namespace scribora::ventiro_device {

namespace {

constexpr const char* kService = "Ventiro";
constexpr const char* kInstallKey = "installIdentifier";

} // namespace

std::string realLocaleIdentifier() {
    const QLocale locale = platform::DateEnvironment::locale();
    const std::string language = QLocale::languageToCode(locale.language()).toStdString();
    const std::string country = platform::DateEnvironment::countryCode();
    return country.empty() ? language : language + "_" + country;
}

std::string installIdentifier() {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    auto& store = platform::SecretStore::shared();
    if (auto stored = store.read(kService, kInstallKey); stored && stored->size() == 40) {
        return *stored;
    }
    auto bytes = platform::secureRandomBytes(20);
    if (!bytes) {
        return {};
    }
    std::string identifier = platform::hexString(*bytes);
    if (!store.write(kService, kInstallKey, identifier)) {
        platform::log("Message server: the install identifier could not be stored");
    }
    return identifier;
}

VentiroDeviceValues currentValues() {
    VentiroDeviceValues values;
    values.applicationVersion = bundle_info::bundleVersion();
    values.osVersion = QSysInfo::productVersion().toStdString();
    values.locale = realLocaleIdentifier();
    values.openUdid = installIdentifier();
    if (!values.openUdid.empty()) {
        values.odin = platform::hexString(platform::sha1(std::string_view(values.openUdid)));
    }
    const auto& screen = platform::Screen::mainScreen();
    const auto bounds = screen.bounds();
    values.resolution = std::to_string(int(bounds.size.width * screen.scale())) + "x" +
                        std::to_string(int(bounds.size.height * screen.scale()));
    return values;
}

} // namespace scribora::ventiro_device
