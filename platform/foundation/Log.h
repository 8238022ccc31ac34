#pragma once
// The console log that the system's fixed texts go to (stderr). Tests install
// a LogCapture to see what was logged.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

void log(std::string_view text);

// While alive, every logged line is also kept here (thread-safe).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    bool contains(std::string_view text) const; // any line containing text
    std::size_t count(std::string_view text) const;
    void clear();

private:
    friend void log(std::string_view text);
    void append(std::string_view text);

    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    LogCapture* previous_;
};

} // namespace platform
