/*
 * Takes "now" from DateEnvironment so that tests' overrides apply, and prints seconds with
 * stringWithFormat's "%f".
 */
#include "platform/foundation/Date.h"

#include "platform/foundation/DateEnvironment.h"
#include "platform/foundation/StringFormat.h"

namespace platform {

Date Date::now() {
    return DateEnvironment::now();
}

double timeIntervalSince1970Now() {
    return DateEnvironment::now().timeIntervalSince1970();
}

std::string secondsString(double seconds) {
    return stringWithFormat("%f", seconds);
}

} // namespace platform
