// Property lists in either form: whatever reads writes back in both forms
// and reads again as the same values (the XML form keeps whole seconds).

#include "platform/foundation/Plist.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>

using platform::Plist;
using platform::PlistFormat;
using platform::PlistValue;

namespace {

PlistValue wholeSeconds(const PlistValue& value) {
    switch (value.type()) {
    case PlistValue::Type::Date:
        return platform::Date::dateWithTimeIntervalSinceReferenceDate(
            std::trunc(value.asDate().timeIntervalSinceReferenceDate()));
    case PlistValue::Type::Array: {
        PlistValue::Array items;
        for (const auto& item : value.asArray())
            items.push_back(wholeSeconds(item));
        return items;
    }
    case PlistValue::Type::Dictionary: {
        PlistValue::Dictionary entries;
        for (const auto& entry : value.asDictionary())
            entries.push_back({entry.key, wholeSeconds(entry.value)});
        return entries;
    }
    default:
        return value;
    }
}

// NaN is not equal to itself; compare the written forms instead where it occurs.
bool sameValues(const PlistValue& a, const PlistValue& b) {
    return a == b || Plist::serialize(a, PlistFormat::Binary) == Plist::serialize(b, PlistFormat::Binary);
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
