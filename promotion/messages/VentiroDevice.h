#pragma once
// The values the message server is told about this device, as Linux has
// them: the pad's idiom, the version of this build (or of the bundle's
// Info.plist), the system's version, the screen in pixels and the locale.
// There is no hardware address and no advertising identifier here: a random
// identifier made once per installation and kept in the secret store takes
// the place of the device identifiers, and the advertising one stays empty.

#include "promotion/messages/VentiroWire.h"

#include <string>

namespace scribora {

namespace ventiro_device {

// `installIdentifier`: the one kept for this installation (see VentiroKeychain).
VentiroDeviceValues currentValues(const std::string& installIdentifier);

// The language and the country of the locale joined by "_", or the
// language alone when the locale names no country.
std::string realLocaleIdentifier();

} // namespace ventiro_device

} // namespace scribora
