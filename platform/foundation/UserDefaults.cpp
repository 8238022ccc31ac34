#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Folders.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/WholeNumber.h"

#include <charconv>
#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

namespace platform {

namespace {

constexpr const char* kPreferencesFileName = "scribora.plist";

std::string standardFilePath() {
    return (fs::path(Folders::preferencesFolder()) / kPreferencesFileName).string();
}

std::optional<double> numberFromText(const std::string& text) {
    if (text == "YES" || text == "yes" || text == "true" || text == "TRUE") {
        return 1.0;
    }
    if (text == "NO" || text == "no" || text == "false" || text == "FALSE") {
        return 0.0;
    }
    std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) {
        return std::nullopt;
    }
    double value = 0;
    auto [end, ec] = std::from_chars(text.data() + start, text.data() + text.size(), value);
    if (ec != std::errc()) {
        return std::nullopt;
    }
    return value;
}

// A value read as a number: flags and numbers convert, texts are parsed.
double numberFrom(const std::optional<DefaultsValue>& value) {
    if (!value) {
        return 0;
    }
    if (auto* flag = std::get_if<bool>(&*value)) {
        return *flag ? 1 : 0;
    }
    if (auto* integer = std::get_if<long long>(&*value)) {
        return static_cast<double>(*integer);
    }
    if (auto* real = std::get_if<double>(&*value)) {
        return *real;
    }
    if (auto* text = std::get_if<std::string>(&*value)) {
        return numberFromText(*text).value_or(0);
    }
    return 0;
}

PlistValue toPlist(const DefaultsValue& value) {
    return std::visit(
        [](const auto& v) -> PlistValue {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::vector<std::string>>) {
                PlistValue::Array array;
                for (const auto& text : v) {
                    array.emplace_back(text);
                }
                return PlistValue(std::move(array));
            } else {
                return PlistValue(v);
            }
        },
        value);
}

std::optional<DefaultsValue> fromPlist(const PlistValue& value) {
    switch (value.type()) {
    case PlistValue::Type::Boolean:
        return value.asBool();
    case PlistValue::Type::Integer:
        return value.asInteger();
    case PlistValue::Type::Real:
        return value.asReal();
    case PlistValue::Type::String:
        return value.asString();
    case PlistValue::Type::Data:
        return value.asData();
    case PlistValue::Type::Array: {
        std::vector<std::string> texts;
        for (const auto& item : value.asArray()) {
            if (!item.isString()) {
                return std::nullopt;
            }
            texts.push_back(item.asString());
        }
        return texts;
    }
    default:
        return std::nullopt; // kinds these defaults never write
    }
}

} // namespace

UserDefaults& UserDefaults::standardUserDefaults() {
    static std::mutex slotMutex;
    // Never destroyed, so that late users at exit still find it; an exit hook writes what is pending.
    static UserDefaults* standard = [] {
        auto* defaults = new UserDefaults(standardFilePath());
        std::atexit([] { standardUserDefaults().synchronize(); });
        return defaults;
    }();
    std::lock_guard lock(slotMutex);
    const std::string path = standardFilePath();
    if (standard->filePath() != path) {
        standard->retarget(path);
    }
    return *standard;
}

UserDefaults::UserDefaults(std::string filePath) : filePath_(std::move(filePath)) {}

UserDefaults::~UserDefaults() = default;

std::string UserDefaults::filePath() const {
    std::lock_guard lock(mutex_);
    return filePath_;
}

void UserDefaults::retarget(const std::string& filePath) {
    std::lock_guard lock(mutex_);
    if (dirty_) {
        writeLocked();
    }
    filePath_ = filePath;
    values_.clear();
    loaded_ = false;
    dirty_ = false;
}

void UserDefaults::loadIfNeeded() const {
    if (loaded_) {
        return;
    }
    loaded_ = true;
    std::error_code ec;
    if (!fs::exists(filePath_, ec)) {
        return;
    }
    auto result = Plist::readFile(filePath_);
    if (!result || !result.value->isDictionary()) {
        // Keep the unreadable file for inspection instead of overwriting it on the next write.
        const std::string aside = filePath_ + ".damaged";
        fs::rename(filePath_, aside, ec);
        log("User defaults could not be read (" + (result ? std::string("not a dictionary") : result.error) +
            "); moved aside to " + aside);
        return;
    }
    for (const auto& entry : result.value->asDictionary()) {
        if (auto value = fromPlist(entry.value)) {
            values_[entry.key] = std::move(*value);
        }
    }
}

std::optional<DefaultsValue> UserDefaults::objectForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    auto it = values_.find(key);
    if (it == values_.end()) {
        return std::nullopt;
    }
    return it->second;
}

bool UserDefaults::boolForKey(const std::string& key) const {
    return numberFrom(objectForKey(key)) != 0;
}

long long UserDefaults::integerForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (value) {
        if (auto* integer = std::get_if<long long>(&*value)) {
            return *integer;
        }
    }
    return wholeNumber<long long>(numberFrom(value)).value_or(0);
}

double UserDefaults::doubleForKey(const std::string& key) const {
    return numberFrom(objectForKey(key));
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value) {
        return std::nullopt;
    }
    if (auto* text = std::get_if<std::string>(&*value)) {
        return *text;
    }
    // Numbers read as their text, as the platform's defaults give them.
    if (auto* flag = std::get_if<bool>(&*value)) {
        return std::string(*flag ? "1" : "0");
    }
    if (auto* integer = std::get_if<long long>(&*value)) {
        return std::to_string(*integer);
    }
    if (auto* real = std::get_if<double>(&*value)) {
        char buffer[32];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *real);
        return std::string(buffer, ec == std::errc() ? end : buffer);
    }
    return std::nullopt;
}

std::vector<std::string> UserDefaults::stringArrayForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (value) {
        if (auto* texts = std::get_if<std::vector<std::string>>(&*value)) {
            return *texts;
        }
    }
    return {};
}

std::optional<DefaultsData> UserDefaults::dataForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (value) {
        if (auto* data = std::get_if<DefaultsData>(&*value)) {
            return *data;
        }
    }
    return std::nullopt;
}

void UserDefaults::set(const std::string& key, std::optional<DefaultsValue> value) {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    if (value) {
        values_[key] = std::move(*value);
    } else {
        values_.erase(key);
    }
    dirty_ = true;
}

void UserDefaults::setBool(bool value, const std::string& forKey) {
    set(forKey, DefaultsValue(value));
}
void UserDefaults::setInteger(long long value, const std::string& forKey) {
    set(forKey, DefaultsValue(value));
}
void UserDefaults::setDouble(double value, const std::string& forKey) {
    set(forKey, DefaultsValue(value));
}
void UserDefaults::setString(const std::string& value, const std::string& forKey) {
    set(forKey, DefaultsValue(value));
}
void UserDefaults::setStringArray(const std::vector<std::string>& value, const std::string& forKey) {
    set(forKey, DefaultsValue(value));
}
void UserDefaults::setData(const DefaultsData& value, const std::string& forKey) {
    set(forKey, DefaultsValue(value));
}
void UserDefaults::setObject(const DefaultsValue& value, const std::string& forKey) {
    set(forKey, value);
}
void UserDefaults::removeObjectForKey(const std::string& key) {
    set(key, std::nullopt);
}

bool UserDefaults::synchronize() {
    std::lock_guard lock(mutex_);
    if (!dirty_) {
        return true;
    }
    return writeLocked();
}

bool UserDefaults::writeLocked() {
    PlistValue root = PlistValue::dictionary();
    for (const auto& [key, value] : values_) {
        root.set(key, toPlist(value));
    }
    std::error_code ec;
    fs::create_directories(fs::path(filePath_).parent_path(), ec);
    if (!Plist::writeFile(root, filePath_, PlistFormat::Xml)) {
        log("User defaults could not be written to " + filePath_);
        return false;
    }
    dirty_ = false;
    return true;
}

} // namespace platform
