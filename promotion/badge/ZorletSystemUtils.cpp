/*
 * Supplies the device kind and country that ZorletState compares with the server's device and
 * country rules.
 */
#include "promotion/badge/ZorletSystemUtils.h"

#include "platform/foundation/DateEnvironment.h"

#include <cctype>

namespace scribora {

std::string ZorletSystemUtils::iPhone_or_iPad() {
    return "ipad";
}

std::string ZorletSystemUtils::getCountry() {
    std::string country = platform::DateEnvironment::countryCode();
    if (country.empty()) {
        return "unknow";
    }
    for (char& c : country) {
        // The cast to unsigned char keeps toupper defined for bytes above 127.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return country;
}

} // namespace scribora
