#pragma once
// Shared by the paper-pack tests: a fixture with a fresh home, a key window
// (so the status-bar overlay has somewhere to show), a log capture and a
// recorder of pack events; a loopback server of packs.

#include "model/InAppObject.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/HttpServerThread.h"
#include "platform/ui/Window.h"
#include "tests/archive/ZipTestSupport.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace packs_test {

class PacksTest : public ::testing::Test {
protected:
    PacksTest() {
        platform::Folders::createAll();
        window->makeKeyAndVisible();
        statusToken = platform::NotificationCenter::defaultCenter().addObserverForName(
            scribora::InAppObject::kStatusChangedNotification, [this](const platform::Notification& note) {
                auto item = note.object.asObject<scribora::InAppObject>();
                statusPosts.emplace_back(item, item ? item->state() : -1);
            });
    }
    ~PacksTest() override { env.runUntilIdle(); }

    std::string library() const { return platform::Folders::libraryFolder(); }
    std::string paperFolder() const { return library() + "/InApp"; }

    testing_support::TestEnvironment env;
    platform::LogCapture log;
    std::shared_ptr<platform::Window> window = platform::Window::create(platform::Rect(0, 0, 768, 1024));
    // Each "InAppObjectStatusChanged" with the state its item had when posted.
    std::vector<std::pair<std::shared_ptr<scribora::InAppObject>, int>> statusPosts;
    platform::ObserverToken statusToken;
};

using model_test::readText;

inline std::vector<std::string> fileNames(const std::vector<std::string>& paths) {
    std::vector<std::string> names;
    for (const auto& path : paths) {
        names.push_back(std::filesystem::path(path).filename().string());
    }
    return names;
}

// Serves registered bodies under /packs/<name> on 127.0.0.1 (404 otherwise).
class PackServer {
public:
    PackServer();
    ~PackServer();
    std::string baseUrl() const; // "http://127.0.0.1:<port>/packs"
    void setFile(const std::string& name, std::string body);
    int requestCount() const;

private:
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
    platform::HttpServerThread serving_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> files_;
    int requests_ = 0;
};

} // namespace packs_test
