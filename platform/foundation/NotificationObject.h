#pragma once
// The object a notification carries: none, a text, a number or flag, a small
// dictionary of further objects, a shared model object, or any other value
// (a Rect for "Frame", a weak target, a handler).
//
// Reading a payload as the wrong kind gives the empty value of the kind
// asked for (as a message to nil would), never an exception.

#include <any>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace platform {

class NotificationObject;
using NotificationDictionary = std::map<std::string, NotificationObject>;

class NotificationObject {
public:
    enum class Kind { None, String, Number, Dictionary, Object, Value };

    NotificationObject() = default;
    NotificationObject(std::nullptr_t) {}
    NotificationObject(std::string text);
    NotificationObject(const char* text);
    NotificationObject(bool flag);
    NotificationObject(int number);
    NotificationObject(long number);
    NotificationObject(long long number);
    NotificationObject(unsigned int number);
    NotificationObject(unsigned long number);
    NotificationObject(unsigned long long number);
    NotificationObject(double number);
    NotificationObject(NotificationDictionary dictionary);

    // A shared model object; read back with asObject<T>() of the same T.
    template <typename T> NotificationObject(std::shared_ptr<T> object);

    // Any other copyable value; read back with value<T>().
    template <typename T> static NotificationObject fromValue(T value);

    Kind kind() const { return kind_; }
    bool isNone() const { return kind_ == Kind::None; }

    // The text; empty when the payload is not a text.
    const std::string& asString() const;
    // A number's truth (non-zero); false for none and for other kinds.
    bool asBool() const;
    // The number; 0 for other kinds.
    double asNumber() const;
    // The dictionary; empty when the payload is not one.
    const NotificationDictionary& asDictionary() const;
    // The entry of a dictionary payload, or none.
    const NotificationObject& objectForKey(const std::string& key) const;

    // The model object when it was posted as a shared_ptr<T>; else null.
    template <typename T> std::shared_ptr<T> asObject() const;
    // The address of a posted model object (for identity checks); else null.
    const void* objectIdentity() const { return identity_; }

    // The value posted with fromValue<T>(); else null.
    template <typename T> const T* value() const;

private:
    Kind kind_ = Kind::None;
    std::any storage_;
    const void* identity_ = nullptr;
};

template <typename T> NotificationObject::NotificationObject(std::shared_ptr<T> object) {
    if (object) {
        kind_ = Kind::Object;
        identity_ = object.get();
        storage_ = std::move(object);
    }
}

template <typename T> NotificationObject NotificationObject::fromValue(T value) {
    NotificationObject object;
    object.kind_ = Kind::Value;
    object.storage_ = std::move(value);
    return object;
}

template <typename T> std::shared_ptr<T> NotificationObject::asObject() const {
    if (kind_ != Kind::Object) {
        return nullptr;
    }
    auto* exact = std::any_cast<std::shared_ptr<T>>(&storage_);
    return exact ? *exact : nullptr;
}

template <typename T> const T* NotificationObject::value() const {
    return kind_ == Kind::Value ? std::any_cast<T>(&storage_) : nullptr;
}

} // namespace platform
