#pragma once
// Comparing what property-list and keyed-archive readers give back, for the
// write-back tests and fuzz targets.

#include "platform/foundation/Plist.h"
#include "platform/foundation/PlistHandle.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// The value with its dates cut to whole seconds, as the XML form keeps them.
inline platform::PlistValue wholeSeconds(const platform::PlistValue& value) {
    using platform::PlistValue;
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

// A binary property list (a keyed archive) as XML with shared parts written
// out at each place: equal for equal values however the writer shared them.
inline std::string expandedText(const std::vector<std::uint8_t>& bytes) {
    platform::PlistHandle root = platform::plistFromBinary(bytes);
    char* xml = nullptr;
    std::uint32_t length = 0;
    if (root)
        plist_to_xml(static_cast<plist_t>(root.get()), &xml, &length);
    std::string text = xml ? std::string(xml, length) : std::string();
    plist_to_xml_free(xml);
    return text;
}

} // namespace testing_support
