/*
 * Implements the typed reads, list and dictionary construction and equality of archive values.
 * Number reads convert among integers, reals and booleans, and reads of a shared kind return an
 * empty pointer when the kind differs. Equality checks the kind first, then the contents.
 */
#include "platform/foundation/ArchiveValue.h"

#include "platform/foundation/WholeNumber.h"

#include <cmath>

namespace platform {

namespace {

// Empty pointers that live for the whole program, so the references returned to them stay valid.
const std::shared_ptr<const ArchiveArray> noArray;
const std::shared_ptr<const ArchiveDictionary> noDictionary;
const std::shared_ptr<Archivable> noObject;

} // namespace

ArchiveValue ArchiveValue::arrayWithItems(std::vector<ArchiveValue> items, ArchiveMutability mutability) {
    return ArchiveValue(std::make_shared<const ArchiveArray>(ArchiveArray{std::move(items), mutability}));
}

ArchiveValue ArchiveValue::dictionaryWithEntries(std::vector<std::pair<ArchiveValue, ArchiveValue>> entries,
                                                 ArchiveMutability mutability) {
    return ArchiveValue(
        std::make_shared<const ArchiveDictionary>(ArchiveDictionary{std::move(entries), mutability}));
}

std::optional<std::int64_t> ArchiveValue::integerValue() const {
    if (auto value = std::get_if<std::int64_t>(&value_))
        return *value;
    if (auto value = std::get_if<bool>(&value_))
        return *value ? 1 : 0;
    if (auto value = std::get_if<double>(&value_))
        return wholeNumber<std::int64_t>(*value);
    return std::nullopt;
}

std::optional<double> ArchiveValue::doubleValue() const {
    if (auto value = std::get_if<double>(&value_))
        return *value;
    if (auto value = std::get_if<std::int64_t>(&value_))
        return static_cast<double>(*value);
    if (auto value = std::get_if<bool>(&value_))
        return *value ? 1.0 : 0.0;
    return std::nullopt;
}

std::optional<bool> ArchiveValue::boolValue() const {
    if (auto value = std::get_if<bool>(&value_))
        return *value;
    if (auto value = std::get_if<std::int64_t>(&value_))
        return *value != 0;
    // Any non-zero real is true, 0.5 included; -0.0 compares equal to 0 and is false, while a NaN
    // is true.
    if (auto value = std::get_if<double>(&value_))
        return *value != 0;
    return std::nullopt;
}

const std::shared_ptr<const ArchiveArray>& ArchiveValue::array() const {
    auto value = std::get_if<ArrayPtr>(&value_);
    return value ? *value : noArray;
}

const std::shared_ptr<const ArchiveDictionary>& ArchiveValue::dictionary() const {
    auto value = std::get_if<DictionaryPtr>(&value_);
    return value ? *value : noDictionary;
}

const std::shared_ptr<Archivable>& ArchiveValue::object() const {
    auto value = std::get_if<ObjectPtr>(&value_);
    return value ? *value : noObject;
}

bool operator==(const ArchiveValue& left, const ArchiveValue& right) {
    // Different kinds are never equal, so the integer 1 and the boolean true differ even though
    // integerValue reads both as 1.
    if (left.kind() != right.kind())
        return false;
    switch (left.kind()) {
    case ArchiveValue::Kind::Array: {
        const auto& a = *left.array();
        const auto& b = *right.array();
        // The same shared list equals itself without a walk. Otherwise mutability must match, so
        // mutable and immutable lists of equal items differ; the items compare with this operator,
        // recursing into nested values.
        return &a == &b || (a.mutability == b.mutability && a.items == b.items);
    }
    case ArchiveValue::Kind::Dictionary: {
        const auto& a = *left.dictionary();
        const auto& b = *right.dictionary();
        return &a == &b || (a.mutability == b.mutability && a.entries == b.entries);
    }
    case ArchiveValue::Kind::Object:
        // Objects of classes of their own have no general equality: same instance only.
        return left.object() == right.object();
    default:
        // Plain kinds compare through the variant by their own equality, so a real NaN never
        // equals itself and two nones are equal.
        return left.value_ == right.value_;
    }
}

const ArchiveValue* ArchiveDictionary::find(std::string_view key) const {
    // A linear scan in stored order: when keys repeat, the first matching text key wins, and
    // entries with keys that are not text are skipped.
    for (const auto& [entryKey, value] : entries) {
        if (auto text = entryKey.string(); text && *text == key)
            return &value;
    }
    return nullptr;
}

} // namespace platform
