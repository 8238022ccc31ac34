/*
 * Keeps typed values by key in memory in one mutex-guarded State and writes them as an XML
 * property list through a QueuedFileWriter. The file is read on the first get or set. Each set
 * marks the State dirty, and synchronize() or queuePendingWrite() hands a copy of the values to
 * the writer. On the main thread, synchronize() defers that copy to a single posted task per loop
 * turn, tracked by copyPosted. Queued work holds the State only weakly, and a failed write marks
 * it dirty again so a later request retries.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WholeNumber.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <utility>

namespace fs = std::filesystem;

namespace platform {

namespace {

constexpr const char* kPreferencesFileName = "scribora.plist";

std::string standardFilePath() {
    return (fs::path(Folders::preferencesFolder()) / kPreferencesFileName).string();
}

// Recognises the listed spellings of yes and no, then reads a number after leading spaces or tabs.
// Text after the number is ignored, so "3.5 s" gives 3.5 and "abc" gives none.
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
        // Text that is not a number reads as 0.
        return numberFromText(*text).value_or(0);
    }
    // Data and text arrays have no number and read as 0.
    return 0;
}

PlistValue toPlist(const DefaultsValue& value) {
    return std::visit(
        [](const auto& v) -> PlistValue {
            using T = std::decay_t<decltype(v)>;
            // Text arrays are the one kind converted element by element; every other alternative
            // goes straight to a PlistValue constructor.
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
            // One non-text element drops the whole array, so the key is skipped on load.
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

struct UserDefaults::State {
    std::mutex mutex;
    std::string filePath;
    // Set before the read is tried, so a missing or damaged file is not read again until
    // retarget() clears the flag.
    bool loaded = false;
    std::map<std::string, DefaultsValue> values;
    // Changed since the last copy was handed to the writer.
    bool dirty = false;
    // A copy is to be taken once the main loop's turn ends.
    bool copyPosted = false;
    // Result of the most recent write to end, reported by waitUntilWritten().
    bool lastWriteFailed = false;

    void loadIfNeeded();
};

namespace {

std::optional<std::vector<std::uint8_t>> plistBytes(const std::map<std::string, DefaultsValue>& values,
                                                    const std::string& filePath) {
    PlistValue root = PlistValue::dictionary();
    for (const auto& [key, value] : values) {
        root.set(key, toPlist(value));
    }
    std::error_code ec;
    // The folder is created here, each time the bytes for a write are built.
    fs::create_directories(fs::path(filePath).parent_path(), ec);
    auto bytes = Plist::serialize(root, PlistFormat::Xml);
    // An empty serialization yields none rather than an empty byte list.
    if (bytes.empty()) {
        return std::nullopt;
    }
    return bytes;
}

bool onMainThread() {
    // Without a main loop every thread counts as off the main thread, so synchronize() queues its
    // write at once.
    return RunLoop::hasMain() && RunLoop::main().isMainThread();
}

} // namespace

UserDefaults& UserDefaults::standardUserDefaults() {
    static std::mutex slotMutex;
    // Never destroyed, so that late users at exit still find it. The exit
    // hook only queues what is pending: the pool, made first so that it is
    // ended after the hook, writes it as it drains at exit.
    static UserDefaults* standard = [] {
        auto* defaults = new UserDefaults(standardFilePath());
        Dispatch::pendingCount();
        std::atexit([] { standardUserDefaults().queuePendingWrite(); });
        return defaults;
    }();
    std::lock_guard lock(slotMutex);
    // The path is recomputed on each call, so a home change since the last call retargets the
    // instance before it is returned.
    const std::string path = standardFilePath();
    if (standard->filePath() != path) {
        standard->retarget(path);
    }
    return *standard;
}

UserDefaults::UserDefaults(std::string filePath)
    : state_(std::make_shared<State>()), writer_("user-defaults") {
    state_->filePath = std::move(filePath);
}

UserDefaults::~UserDefaults() = default;

std::string UserDefaults::filePath() const {
    std::lock_guard lock(state_->mutex);
    return state_->filePath;
}

void UserDefaults::retarget(const std::string& filePath) {
    // Pending changes are queued for the old path first. If that write fails, its callback sees a
    // different filePath and does not mark the new file's defaults dirty.
    queuePendingWrite();
    std::lock_guard lock(state_->mutex);
    state_->filePath = filePath;
    // Values are dropped and loaded is reset, so the new home's file is read on next use.
    state_->values.clear();
    state_->loaded = false;
    state_->dirty = false;
}

void UserDefaults::State::loadIfNeeded() {
    if (loaded) {
        return;
    }
    loaded = true;
    std::error_code ec;
    if (!fs::exists(filePath, ec)) {
        return;
    }
    auto result = Plist::readFile(filePath);
    if (!result || !result.value->isDictionary()) {
        // Keep the unreadable file for inspection instead of overwriting it on the next write.
        const std::string aside = filePath + ".damaged";
        fs::rename(filePath, aside, ec);
        log("User defaults could not be read (" + (result ? std::string("not a dictionary") : result.error) +
            "); moved aside to " + aside);
        return;
    }
    for (const auto& entry : result.value->asDictionary()) {
        // Entries of kinds that fromPlist rejects are left out, so the next write, built from
        // values, no longer holds them.
        if (auto value = fromPlist(entry.value)) {
            values[entry.key] = std::move(*value);
        }
    }
}

std::optional<DefaultsValue> UserDefaults::objectForKey(const std::string& key) const {
    std::lock_guard lock(state_->mutex);
    // Reads load the file too, so the first get of any kind triggers the read under the lock.
    state_->loadIfNeeded();
    auto it = state_->values.find(key);
    if (it == state_->values.end()) {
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
        // A stored integer is returned exactly, without a trip through double that would round
        // values beyond 2^53.
        if (auto* integer = std::get_if<long long>(&*value)) {
            return *integer;
        }
    }
    // Other kinds go through numberFrom(); when wholeNumber() gives none, the result is 0.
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
        // Flags read as "1" and "0", integers in decimal and reals in shortest form: 3.5 gives
        // "3.5".
        return std::string(*flag ? "1" : "0");
    }
    if (auto* integer = std::get_if<long long>(&*value)) {
        return std::to_string(*integer);
    }
    if (auto* real = std::get_if<double>(&*value)) {
        char buffer[32];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *real);
        // A failed conversion gives an empty string.
        return std::string(buffer, ec == std::errc() ? end : buffer);
    }
    // Data and text arrays have no text form and read as none.
    return std::nullopt;
}

std::vector<std::string> UserDefaults::stringArrayForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (value) {
        if (auto* texts = std::get_if<std::vector<std::string>>(&*value)) {
            return *texts;
        }
    }
    // Any other kind, or a missing key, gives an empty array.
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
    std::lock_guard lock(state_->mutex);
    state_->loadIfNeeded();
    if (value) {
        state_->values[key] = std::move(*value);
    } else {
        state_->values.erase(key);
    }
    // Removing a missing key still marks the defaults dirty, so the next synchronize() writes the
    // file.
    state_->dirty = true;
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

void UserDefaults::synchronize() {
    if (!onMainThread()) {
        queuePendingWrite();
        return;
    }
    {
        std::lock_guard lock(state_->mutex);
        // std::exchange sets copyPosted and returns its old value. The first call in a turn posts
        // the task and later calls return early; with nothing dirty, nothing is posted.
        if (!state_->dirty || std::exchange(state_->copyPosted, true)) {
            return;
        }
    }
    // The task runs after the work already posted this turn, so its copy includes their changes;
    // the weak state lets it return once the State is gone.
    RunLoop::main().post([this, state = std::weak_ptr<State>(state_)] {
        const auto alive = state.lock();
        if (!alive) {
            return;
        }
        queuePendingWrite();
    });
}

void UserDefaults::queuePendingWrite() {
    std::lock_guard lock(state_->mutex);
    // A copy posted for a turn that never comes (the loop gone) must not
    // keep later turns from posting theirs.
    state_->copyPosted = false;
    if (!state_->dirty) {
        return;
    }
    // Cleared before the write ends; a failure sets it again in the callback below.
    state_->dirty = false;
    const std::string path = state_->filePath;
    // The values are copied into the byte builder now, so changes made after this call are not
    // part of this write.
    writer_.write(
        path, [values = state_->values, path] { return plistBytes(values, path); },
        [state = std::weak_ptr<State>(state_), path](bool written) {
            const auto alive = state.lock();
            if (!alive) {
                return;
            }
            std::lock_guard lock(alive->mutex);
            alive->lastWriteFailed = !written;
            // A failure is logged and retried only while the instance still points at that path.
            // After retarget(), a failure on the old file is only recorded in lastWriteFailed.
            if (!written && alive->filePath == path) {
                log("User defaults could not be written to " + path);
                alive->dirty = true; // written again at the next synchronize()
            }
        });
}

bool UserDefaults::waitUntilWritten() {
    // Queues what is pending first, so the wait covers the latest changes.
    queuePendingWrite();
    writer_.waitUntilEnded();
    std::lock_guard lock(state_->mutex);
    return !state_->lastWriteFailed;
}

} // namespace platform
