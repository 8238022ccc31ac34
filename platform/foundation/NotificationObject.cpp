/*
 * Each constructor records a Kind and stores the value in a std::any. Every reader checks the kind
 * and uses the pointer form of std::any_cast, which gives null on a mismatch instead of throwing.
 * On a mismatch it falls back to a function-local static empty value, whose reference stays valid
 * for the rest of the program.
 */
#include "platform/foundation/NotificationObject.h"

namespace platform {

NotificationObject::NotificationObject(std::string text) : kind_(Kind::String), storage_(std::move(text)) {}

// A null pointer leaves the object as None instead of building a string from it.
NotificationObject::NotificationObject(const char* text) {
    if (text) {
        kind_ = Kind::String;
        storage_ = std::string(text);
    }
}

// Flags and numbers are one kind, as the platform's number object is.
NotificationObject::NotificationObject(bool flag) : kind_(Kind::Number), storage_(flag ? 1.0 : 0.0) {}
// Every integer width is stored as a double, so magnitudes above 2^53 may lose their lowest
// digits: 2^53 + 1 reads back as 2^53.
NotificationObject::NotificationObject(int number) : kind_(Kind::Number), storage_(double(number)) {}
NotificationObject::NotificationObject(long number) : kind_(Kind::Number), storage_(double(number)) {}
NotificationObject::NotificationObject(long long number) : kind_(Kind::Number), storage_(double(number)) {}
NotificationObject::NotificationObject(unsigned int number) : kind_(Kind::Number), storage_(double(number)) {}
NotificationObject::NotificationObject(unsigned long number)
    : kind_(Kind::Number), storage_(double(number)) {}
NotificationObject::NotificationObject(unsigned long long number)
    : kind_(Kind::Number), storage_(double(number)) {}
NotificationObject::NotificationObject(double number) : kind_(Kind::Number), storage_(number) {}

NotificationObject::NotificationObject(NotificationDictionary dictionary)
    : kind_(Kind::Dictionary), storage_(std::move(dictionary)) {}

const std::string& NotificationObject::asString() const {
    static const std::string empty;
    auto* text = kind_ == Kind::String ? std::any_cast<std::string>(&storage_) : nullptr;
    return text ? *text : empty;
}

bool NotificationObject::asBool() const {
    // Goes through asNumber, so a text such as "1" or a dictionary reads as false.
    return asNumber() != 0.0;
}

double NotificationObject::asNumber() const {
    auto* number = kind_ == Kind::Number ? std::any_cast<double>(&storage_) : nullptr;
    return number ? *number : 0.0;
}

const NotificationDictionary& NotificationObject::asDictionary() const {
    static const NotificationDictionary empty;
    auto* dictionary = kind_ == Kind::Dictionary ? std::any_cast<NotificationDictionary>(&storage_) : nullptr;
    return dictionary ? *dictionary : empty;
}

// A payload that is not a dictionary gives the empty dictionary, so any key finds none.
const NotificationObject& NotificationObject::objectForKey(const std::string& key) const {
    static const NotificationObject none;
    const auto& dictionary = asDictionary();
    auto it = dictionary.find(key);
    return it != dictionary.end() ? it->second : none;
}

} // namespace platform
