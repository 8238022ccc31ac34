// Property lists in either form: whatever reads writes back in both forms
// and reads again as the same values (the XML form keeps whole seconds).

#include "platform/foundation/Plist.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/PlistComparison.h"

#include <algorithm>
#include <cmath>

using platform::Plist;
using platform::PlistFormat;
using platform::PlistValue;
using testing_support::wholeSeconds;

namespace {

// As ==, but NaN equals NaN (and, as with ==, -0 equals 0).
bool sameValues(const PlistValue& a, const PlistValue& b) {
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case PlistValue::Type::Real:
        return a.asReal() == b.asReal() || (std::isnan(a.asReal()) && std::isnan(b.asReal()));
    case PlistValue::Type::Array:
        return std::equal(a.asArray().begin(), a.asArray().end(), b.asArray().begin(), b.asArray().end(),
                          sameValues);
    case PlistValue::Type::Dictionary:
        return std::equal(a.asDictionary().begin(), a.asDictionary().end(), b.asDictionary().begin(),
                          b.asDictionary().end(), [](const auto& x, const auto& y) {
                              return x.key == y.key && sameValues(x.value, y.value);
                          });
    default:
        return a == b;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto result = Plist::parse(fuzz::bytes(data, size));
    if (!result)
        return 0;
    const PlistValue& value = *result.value;
    const auto binary = Plist::parse(Plist::serialize(value, PlistFormat::Binary));
    fuzz::require(binary.value.has_value(), "what was read writes back as a readable binary list");
    fuzz::require(sameValues(*binary.value, value), "the binary list reads back the same values");
    const auto xml = Plist::parse(Plist::serialize(value, PlistFormat::Xml));
    fuzz::require(xml.value.has_value(), "what was read writes back as a readable XML list");
    fuzz::require(sameValues(*xml.value, wholeSeconds(value)), "the XML list reads back the same values");
    return 0;
}
