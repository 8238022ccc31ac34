#pragma once
// The values a keyed archive holds: the platform's plain kinds (text, numbers,
// data, dates, lists, dictionaries, fonts, colours) and objects of the
// system's own classes. Lists, dictionaries and objects are shared, so that
// an archive can store one of them once and refer to it from several places,
// and reading it back gives the same shared instance at each place.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

class KeyedArchiver;
class ArchiveValue;

// An object of a class of its own in an archive (the platform's NSCoding).
// Its class reads it back through a decode function registered under its
// class name (ArchiveClassRegistry).
class Archivable {
public:
    virtual ~Archivable() = default;
    // The class chain written as "$classes", most derived first; the first
    // entry is also written as "$classname". For example {"Note", "NSObject"}.
    virtual std::vector<std::string> archiveClassNames() const = 0;
    // Writes the object's values by key, in the order they should appear.
    virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;
};

// The platform's date: seconds since 1 January 2001 (archived as "NS.time").
struct ArchiveDate {
    static constexpr double referenceDateSince1970 = 978307200.0;

    double timeIntervalSinceReferenceDate = 0;

    static ArchiveDate fromTimeIntervalSince1970(double seconds) {
        return {seconds - referenceDateSince1970};
    }
    double timeIntervalSince1970() const { return timeIntervalSinceReferenceDate + referenceDateSince1970; }
    friend bool operator==(const ArchiveDate&, const ArchiveDate&) = default;
};

// The platform's archived font: what names the font and its size.
struct FontDescription {
    std::string name;        // "UIFontName"
    std::string familyName;  // "UIFontFamilyName"
    double pointSize = 0;    // "UIFontPointSize"
    bool systemFont = false; // "UISystemFont"
    friend bool operator==(const FontDescription&, const FontDescription&) = default;
};

// The platform's archived colour: RGBA components from 0 to 1. Kept free of
// the graphics layer; platform/graphics/ColorCoding.h converts to Color.
struct ArchivedColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    friend bool operator==(const ArchivedColor&, const ArchivedColor&) = default;
};

// Lists and dictionaries are archived as the platform's mutable kinds unless
// asked otherwise.
enum class ArchiveMutability { Mutable, Immutable };

struct ArchiveArray;
struct ArchiveDictionary;

class ArchiveValue {
public:
    enum class Kind {
        None,
        String,
        Integer,
        Real,
        Boolean,
        Data,
        Date,
        Array,
        Dictionary,
        Font,
        Color,
        Object
    };

    ArchiveValue() = default; // none ($null)
    ArchiveValue(std::string text) : value_(std::move(text)) {}
    ArchiveValue(std::string_view text) : value_(std::string(text)) {}
    ArchiveValue(const char* text) { // a null pointer is none
        if (text)
            value_ = std::string(text);
    }
    ArchiveValue(const std::optional<std::string>& text) {
        if (text)
            value_ = *text;
    }
    ArchiveValue(ArchiveDate date) : value_(date) {}
    ArchiveValue(FontDescription font) : value_(std::move(font)) {}
    ArchiveValue(ArchivedColor color) : value_(color) {}
    ArchiveValue(std::shared_ptr<const ArchiveArray> array) : value_(std::move(array)) {
        noneIfNull<ArrayPtr>();
    }
    ArchiveValue(std::shared_ptr<const ArchiveDictionary> dictionary) : value_(std::move(dictionary)) {
        noneIfNull<DictionaryPtr>();
    }
    // Any object of a class of its own; a null pointer is none.
    template <class T>
    requires std::is_base_of_v<Archivable, T> ArchiveValue(std::shared_ptr<T> object)
        : value_(ObjectPtr(std::move(object))) {
        noneIfNull<ObjectPtr>();
    }

    // Numbers are made by name so that a bool or a char never turns into one
    // by accident.
    static ArchiveValue numberWithInteger(std::int64_t value) { return ArchiveValue(Variant(value)); }
    static ArchiveValue numberWithDouble(double value) { return ArchiveValue(Variant(value)); }
    static ArchiveValue numberWithBool(bool value) { return ArchiveValue(Variant(value)); }
    static ArchiveValue dataWithBytes(std::vector<std::uint8_t> bytes) {
        return ArchiveValue(Variant(std::move(bytes)));
    }
    static ArchiveValue arrayWithItems(std::vector<ArchiveValue> items,
                                       ArchiveMutability mutability = ArchiveMutability::Mutable);
    // A list of objects of one class of its own (a notebook's pages).
    template <class T>
    static ArchiveValue arrayOf(const std::vector<std::shared_ptr<T>>& objects,
                                ArchiveMutability mutability = ArchiveMutability::Mutable) {
        std::vector<ArchiveValue> items;
        items.reserve(objects.size());
        for (const auto& object : objects)
            items.emplace_back(object);
        return arrayWithItems(std::move(items), mutability);
    }
    static ArchiveValue dictionaryWithEntries(std::vector<std::pair<ArchiveValue, ArchiveValue>> entries,
                                              ArchiveMutability mutability = ArchiveMutability::Mutable);

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    bool isNone() const { return kind() == Kind::None; }
    bool isNumber() const {
        return kind() == Kind::Integer || kind() == Kind::Real || kind() == Kind::Boolean;
    }

    // Typed reads: a null pointer or none when the value is of another kind.
    const std::string* string() const { return std::get_if<std::string>(&value_); }
    std::optional<std::int64_t> integerValue() const; // any number; a real is truncated toward zero
    std::optional<double> doubleValue() const;        // any number
    std::optional<bool> boolValue() const;            // any number (non-zero is YES)
    const std::vector<std::uint8_t>* data() const { return std::get_if<std::vector<std::uint8_t>>(&value_); }
    const ArchiveDate* date() const { return std::get_if<ArchiveDate>(&value_); }
    const FontDescription* font() const { return std::get_if<FontDescription>(&value_); }
    const ArchivedColor* color() const { return std::get_if<ArchivedColor>(&value_); }
    const std::shared_ptr<const ArchiveArray>& array() const;           // null when not a list
    const std::shared_ptr<const ArchiveDictionary>& dictionary() const; // null when not a dictionary
    const std::shared_ptr<Archivable>& object() const;                  // null when not an object
    template <class T> std::shared_ptr<T> objectAs() const { return std::dynamic_pointer_cast<T>(object()); }

    // Deep equality of contents; shared parts compare by what they hold.
    friend bool operator==(const ArchiveValue& left, const ArchiveValue& right);

private:
    using ArrayPtr = std::shared_ptr<const ArchiveArray>;
    using DictionaryPtr = std::shared_ptr<const ArchiveDictionary>;
    using ObjectPtr = std::shared_ptr<Archivable>;
    // The order matches Kind.
    using Variant =
        std::variant<std::monostate, std::string, std::int64_t, double, bool, std::vector<std::uint8_t>,
                     ArchiveDate, ArrayPtr, DictionaryPtr, FontDescription, ArchivedColor, ObjectPtr>;

    explicit ArchiveValue(Variant value) : value_(std::move(value)) {}
    template <class P> void noneIfNull() {
        if (!std::get<P>(value_))
            value_ = std::monostate{};
    }

    Variant value_;
};

// NSArray / NSMutableArray ("NS.objects").
struct ArchiveArray {
    std::vector<ArchiveValue> items;
    ArchiveMutability mutability = ArchiveMutability::Mutable;
};

// NSDictionary / NSMutableDictionary ("NS.keys", "NS.objects"), in stored order.
struct ArchiveDictionary {
    std::vector<std::pair<ArchiveValue, ArchiveValue>> entries;
    ArchiveMutability mutability = ArchiveMutability::Mutable;

    // The value under a text key, or null.
    const ArchiveValue* find(std::string_view key) const;
};

} // namespace platform
