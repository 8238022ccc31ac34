// The promotion clients' cost.
//
// GetDataRoundTrip: one get_data exchange with a loopback server (the body
// built, encrypted and sent, the reply of 20 campaigns parsed) against a bare
// POST of the same encrypted bytes, alternately in one run; the counter
// "ratio" is that quotient (goal <= 1.3).
// StartToFirstFrameWithSlowServers: the time from the services-and-model step
// to the library's first drawn frame with both clients configured against
// servers that take 2 s to answer, against the same start with both
// unconfigured, alternately; "ratio" is the quotient of their medians
// (goal <= 1.05: no network wait on the main thread).

#include "bench/support/AppStart.h"
#include "bench/support/BenchRun.h"
#include "bench/support/Median.h"
#include "bench/support/StoredNotebooks.h"
#include "model/FilesUtils.h"
#include "model/NotesManager.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/Settings.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "promotion/messages/VentiroWire.h"
#include "shell/AppDelegate.h"
#include "tests/promotion/PromotionServer.h"
#include "tests/support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using namespace scribora;
using Clock = std::chrono::steady_clock;
using bench_support::median;

constexpr const char* kKey = "0123456789abcdef";

double seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

std::string twentyCampaigns() {
    Json campaigns = Json::array();
    for (int i = 0; i < 20; ++i) {
        campaigns.push_back(
            {{"id", std::to_string(i)},
             {"days", 1},
             {"runs", 3},
             {"match_runs_exactly", "0"},
             {"visibility", "EVERY2"},
             {"promotion_app_sdk_key", "APP" + std::to_string(i)},
             {"instances", Json::array({{{"id", "i" + std::to_string(i)},
                                         {"type", "SYSTEM"},
                                         {"title", "A new app"},
                                         {"text", "Try it today"},
                                         {"close_button_label", "Later"},
                                         {"action_button_label", "Get it"},
                                         {"campaign_right_button_url", "https://example.com"}}})}});
    }
    return Json{{"error", 0}, {"data", campaigns}}.dump();
}

void GetDataRoundTrip(benchmark::State& state) {
    testing_support::TestEnvironment env;
    promotion_test::PromotionServer server(kKey);
    server.reply("get_data", {200, twentyCampaigns()});
    VentiroDeviceValues device{"1.0",      "12", "en_US", std::string(40, 'a'), std::string(40, 'b'),
                               "768x1024", ""};
    const Json recent =
        Json::array({{{"compaignID", "1"}, {"promotion_app_sdk_key", "X"}, {"timestamp", 1}}});
    auto buildRequest = [&] {
        Json body = ventiro_wire::commonBody("get_data", "APP", device);
        body["recentList"] = recent;
        body["installedList"] = Json::array({"A", "B"});
        body["days"] = 3;
        body["runs"] = 7;
        return *ventiro_wire::makeRequest(server.baseUrl(), "APP", kKey, body);
    };
    const platform::HttpRequest bare = buildRequest();
    double full = 0, plain = 0;
    int i = 0;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            const auto start = Clock::now();
            if ((turn + i) % 2 == 0) {
                auto reply = ventiro_wire::replyObject(
                    platform::HttpClient::sendSynchronously(buildRequest()), "get_data");
                benchmark::DoNotOptimize(reply);
                full += seconds(start);
            } else {
                auto response = platform::HttpClient::sendSynchronously(bare);
                benchmark::DoNotOptimize(response);
                plain += seconds(start);
            }
        }
        ++i;
    }
    state.counters["full_ms"] = full * 1000 / double(state.iterations());
    state.counters["bare_ms"] = plain * 1000 / double(state.iterations());
    state.counters["ratio"] = plain > 0 ? full / plain : 0;
}

void StartToFirstFrameWithSlowServers(benchmark::State& state) {
    testing_support::TestEnvironment env;
    testing_support::TemporaryFolder home;
    platform::Folders::setHome(home.path());
    platform::Folders::createAll();
    bench_support::storeNotebooks(20, 2);
    FilesUtils::createAllSubcategoriesForInApp();
    promotion_test::PromotionServer server(kKey);
    for (const char* method : {"get_history", "get_service_info", "get_data", "badge"}) {
        server.reply(method, {200, R"({"error": 0})", 2.0});
    }
    const std::map<std::string, std::string> configured{{"messageServerHost", server.baseUrl()},
                                                        {"messageApplicationCode", "APP"},
                                                        {"messageSecretKey", kKey},
                                                        {"badgeServerHost", server.baseUrl()},
                                                        {"badgeApplicationId", "scribora"}};
    platform::BitmapContext frame({768, 1024}, 1, platform::Opacity::Opaque);
    // One start; its time to the first frame.
    auto startOnce = [&](bool slow) {
        platform::Settings::shared().setValues(slow ? configured : std::map<std::string, std::string>{});
        const double took = bench_support::startToFirstFrame(frame).seconds;
        // The slow servers' answers come in before the next start.
        env.runUntilIdle();
        return took;
    };
    // Once each first, so that one-time set-up (TLS library, stores) counts for neither.
    startOnce(true);
    startOnce(false);
    std::vector<double> withServers, without;
    int i = 0;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool slow = (turn + i) % 2 == 0;
            (slow ? withServers : without).push_back(startOnce(slow));
        }
        ++i;
    }
    // Medians: a start is short, and the machine's other work shows in single runs.
    const double configuredMs = median(withServers) * 1000;
    const double unconfiguredMs = median(without) * 1000;
    state.counters["configured_ms"] = configuredMs;
    state.counters["unconfigured_ms"] = unconfiguredMs;
    state.counters["ratio"] = unconfiguredMs > 0 ? configuredMs / unconfiguredMs : 0;
    NotesManager::resetShared();
}

} // namespace

BENCHMARK(GetDataRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(bench_support::iterations(200));
BENCHMARK(StartToFirstFrameWithSlowServers)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench_support::iterations(9));
