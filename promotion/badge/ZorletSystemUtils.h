#pragma once
// The device kind and country the badge server's rules are matched against.

#include <string>

namespace scribora {

class ZorletSystemUtils {
public:
    // Always "ipad": the application runs as the pad.
    static std::string iPhone_or_iPad();
    // The locale's country code in upper case, or "unknow" when it names none.
    static std::string getCountry();
};

} // namespace scribora
