#pragma once
// The device: its physical orientation, told to observers through the
// notification centre ("UIDeviceOrientationDidChangeNotification"), and the
// system version that a few behaviours depend on.

#include <string>

namespace platform {

enum class DeviceOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    FaceUp = 5,
    FaceDown = 6,
};

bool isPortrait(DeviceOrientation orientation);
bool isLandscape(DeviceOrientation orientation);

class Device {
public:
    static Device& currentDevice();
    static const char* const kOrientationDidChangeNotification;

    DeviceOrientation orientation() const { return orientation_; }
    // Posts the change notification when the orientation changes.
    void setOrientation(DeviceOrientation orientation);
    // Portrait → landscape left → upside down → landscape right → portrait.
    void rotate();

    // "17.0" unless set (tests set "5.1" and the like).
    const std::string& systemVersion() const { return systemVersion_; }
    void setSystemVersion(std::string version);
    // Compares dotted versions numerically ("5.10" is after "5.9").
    bool isSystemVersionAtLeast(const std::string& version) const;
    static int compareVersions(const std::string& a, const std::string& b);

private:
    Device() = default;
    DeviceOrientation orientation_ = DeviceOrientation::Portrait;
    std::string systemVersion_ = "17.0";
};

} // namespace platform
