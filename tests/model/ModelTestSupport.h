/*
 * Provides a base fixture for model tests and a few whole-file helpers. ModelTest points the
 * platform folders at its own temporary home and creates them, captures the log, and runs settle()
 * on destruction, so background work a test queued finishes before the fixture's members go.
 * NotificationRecorder observes the given notification names from construction on and keeps each
 * post in arrival order; names() flattens those posts for comparison.
 */
#pragma once
// A fixture for the model's tests: a mock-clock main loop, a fresh home folder
// with the device's folders, a log capture and a recorder of notifications.

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace model_test {

// Every post of the given names, in order.
class NotificationRecorder {
public:
    NotificationRecorder(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            // Each observer appends through the captured this, so the recorder has to stay at its
            // address for as long as these names may be posted.
            tokens_.push_back(platform::NotificationCenter::defaultCenter().addObserverForName(
                name, [this](const platform::Notification& notification) { posts.push_back(notification); }));
        }
    }
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const auto& post : posts) {
            result.push_back(post.name);
        }
        return result;
    }

    std::vector<platform::Notification> posts;

private:
    std::vector<platform::ObserverToken> tokens_;
};

class ModelTest : public ::testing::Test {
protected:
    ModelTest() {
        platform::Folders::setHome(home.path());
        platform::Folders::createAll();
    }
    // The destructor body runs before the members are destroyed, so queued work still finds the
    // home folder, the environment and the log capture alive.
    ~ModelTest() override { settle(); }

    // Lets queued background work and the replies it posts finish.
    void settle() {
        platform::Dispatch::waitUntilIdle();
        env.runUntilIdle();
    }

    testing_support::TestEnvironment env;
    testing_support::TemporaryFolder home;
    platform::LogCapture log;
};

inline void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Forwards the bytes unchanged and truncates, so an empty text leaves an empty file, replacing any
// earlier content.
inline void writeFile(const std::string& path, const std::string& text) {
    writeFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

inline std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::string readText(const std::string& path) {
    const auto bytes = readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// If the folder is missing or unreadable, the error_code constructor yields the end iterator and
// the list is empty; sorting makes comparisons independent of directory order.
inline std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace model_test
