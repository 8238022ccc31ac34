/*
 * Writes each line to stderr under one global mutex and, while a LogCapture is installed, to it as
 * well. Captures form a chain: each constructor saves the current one as previous_ and installs
 * itself. append forwards every line down the chain, so outer captures see it too. The destructor
 * reinstates the saved one, so captures end innermost first.
 */
#include "platform/foundation/Log.h"

#include <atomic>
#include <cstdio>

namespace platform {

namespace {
std::mutex gLogMutex;
LogCapture* gCapture = nullptr;
} // namespace

void log(std::string_view text) {
    // Held while the captures append too, so lines reach stderr and every capture in the same
    // order across threads.
    std::lock_guard lock(gLogMutex);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    if (gCapture) {
        gCapture->append(text);
    }
}

LogCapture::LogCapture() {
    std::lock_guard lock(gLogMutex);
    previous_ = gCapture;
    gCapture = this;
}

LogCapture::~LogCapture() {
    std::lock_guard lock(gLogMutex);
    gCapture = previous_;
}

void LogCapture::append(std::string_view text) {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(text);
    if (previous_) {
        previous_->append(text);
    }
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool LogCapture::contains(std::string_view text) const {
    return count(text) > 0;
}

// Counts lines, not occurrences: a line holding text twice counts once, and an empty text matches
// every line.
std::size_t LogCapture::count(std::string_view text) const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& line : lines_) {
        if (line.find(text) != std::string::npos) {
            ++n;
        }
    }
    return n;
}

void LogCapture::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

} // namespace platform
