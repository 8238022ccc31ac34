/*
 * Keeps one shared device's orientation, posting a notification only when the orientation actually
 * differs. Also compares dotted version strings part by part as numbers.
 */
#include "platform/ui/Device.h"

#include "platform/foundation/NotificationCenter.h"

#include <sstream>
#include <vector>

namespace platform {

const char* const Device::kOrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";

bool isPortrait(DeviceOrientation o) {
    return o == DeviceOrientation::Portrait || o == DeviceOrientation::PortraitUpsideDown;
}

bool isLandscape(DeviceOrientation o) {
    return o == DeviceOrientation::LandscapeLeft || o == DeviceOrientation::LandscapeRight;
}

Device& Device::currentDevice() {
    // A function-local static, created on the first call and shared by every caller.
    static Device device;
    return device;
}

void Device::setOrientation(DeviceOrientation orientation) {
    if (orientation == orientation_) {
        return;
    }
    orientation_ = orientation;
    NotificationCenter::defaultCenter().postNotificationName(kOrientationDidChangeNotification);
}

void Device::rotate() {
    switch (orientation_) {
    case DeviceOrientation::Portrait:
        setOrientation(DeviceOrientation::LandscapeLeft);
        break;
    case DeviceOrientation::LandscapeLeft:
        setOrientation(DeviceOrientation::PortraitUpsideDown);
        break;
    case DeviceOrientation::PortraitUpsideDown:
        setOrientation(DeviceOrientation::LandscapeRight);
        break;
    // Landscape right, unknown, face up and face down all lead back to portrait.
    default:
        setOrientation(DeviceOrientation::Portrait);
        break;
    }
}

void Device::setSystemVersion(std::string version) {
    systemVersion_ = std::move(version);
}

namespace {
// Splits on dots. A part that stol cannot read counts as 0, and stol reads leading digits, so "3b"
// gives 3. An empty string gives no parts.
std::vector<long> parts(const std::string& version) {
    std::vector<long> out;
    std::stringstream in(version);
    std::string item;
    while (std::getline(in, item, '.')) {
        try {
            out.push_back(std::stol(item));
        } catch (...) {
            out.push_back(0);
        }
    }
    return out;
}
} // namespace

int Device::compareVersions(const std::string& a, const std::string& b) {
    auto pa = parts(a), pb = parts(b);
    // Missing parts count as zero, so "5" equals "5.0". Comparing "5.10" with "5.9" compares 10
    // with 9 and returns 1.
    for (std::size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        long x = i < pa.size() ? pa[i] : 0, y = i < pb.size() ? pb[i] : 0;
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return 0;
}

bool Device::isSystemVersionAtLeast(const std::string& version) const {
    return compareVersions(systemVersion_, version) >= 0;
}

} // namespace platform
