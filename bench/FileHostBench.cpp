// The file host against the loopback stand-in, and the settings popover.
// UploadOverBarePost: a 4 MB PDF (the size of a 20-page notebook's PDF)
// uploaded by the client (argument header, streamed body, stall watch,
// reply) against a bare libcurl POST of the same file, streamed the same
// way, to the same endpoint (goal: ratio of medians at most 1.2; cpu_ratio
// compares the processor time of both).
// UploadPeakMemory: a 100 MB file uploaded in one request; the peak resident
// size above the size before it (goal: at most 8 MB: the file is streamed).
// ShareMainThreadShare: the main thread's processor time while the file-host
// destination shares that PDF, against the share's whole time (goal: at
// most 0.1).
// SettingsOverSharingPopover: main-thread time to show the settings popover
// and draw the frame, against showing the sharing popover (goal: at most 1.5).

#include "bench/support/BarePost.h"
#include "bench/support/BenchRun.h"
#include "bench/support/MainThreadShare.h"
#include "bench/support/Median.h"
#include "bench/support/ProcessMeasures.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/net/Reachability.h"
#include "platform/services/FileHostClient.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "sharing/DropBoxSharer.h"
#include "sharing/EmailSharer.h"
#include "sharing/ImagesSharer.h"
#include "sharing/ProcessingManager.h"
#include "sharing/ServiceSharer.h"
#include "sharing/iTunesSharer.h"
#include "shell/PopoverManager.h"
#include "tests/support/FileHostTestServer.h"
#include "tests/support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

using Clock = std::chrono::steady_clock;
using bench_support::median;
using testing_support::FileHostTestServer;

void writeRandomFile(const std::string& path, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    std::mt19937 random(11);
    std::vector<char> chunk(1 << 20);
    out << "%PDF-1.4\n";
    for (std::size_t written = 9; written < size;) {
        const std::size_t n = std::min(chunk.size(), size - written);
        for (std::size_t i = 0; i < n; ++i) {
            chunk[i] = static_cast<char>(random());
        }
        out.write(chunk.data(), static_cast<std::streamsize>(n));
        written += n;
    }
}

// A client linked to the stand-in through its own sign-in.
struct LinkedClient {
    LinkedClient() {
        server.setKeepBytes(false);
        auto browser = std::make_shared<platform::RecordingUrlOpener>();
        browser->onOpen = [](const std::string& url) { testing_support::visitInBrowser(url); };
        platform::UrlOpener::setShared(browser);
        platform::FileHostConfig config;
        config.appKey = "benchappkey0001";
        config.authorizeUrl = server.authorizeUrl();
        config.apiHost = server.baseUrl();
        config.contentHost = server.baseUrl();
        config.redirectPort = 0;
        client = platform::FileHostClient::create(config);
        std::weak_ptr<platform::FileHostClient> weak = client;
        client->setReturnHandler([weak](const std::string& url) {
            if (auto c = weak.lock()) {
                c->handleOpenURL(url, {});
            }
        });
        client->startLink();
        env.runUntilIdle();
        platform::UrlOpener::setShared(nullptr);
    }
    bool upload(const std::string& path) {
        bool ok = false;
        client->upload("/Scribora/Bench/" + std::filesystem::path(path).filename().string(), path,
                       [&](const platform::FileHostClient::UploadResult& r) { ok = r.succeeded; });
        env.runUntilIdle();
        return ok;
    }

    testing_support::TestEnvironment env;
    testing_support::TemporaryFolder folder;
    FileHostTestServer server;
    std::shared_ptr<platform::FileHostClient> client;
};

// The same upload with libcurl alone: the file streamed as the body.
bool bareUpload(const std::string& url, const std::string& token, const std::string& path) {
    bench_support::BarePost post;
    post.url = url;
    post.headers = {"Authorization: Bearer " + token, "Content-Type: application/octet-stream",
                    R"(Dropbox-API-Arg: {"path":"/Scribora/Bench/bare.pdf","mode":"add"})"};
    post.bodyFile = path;
    return bench_support::barePost(post);
}

void UploadOverBarePost(benchmark::State& state) {
    LinkedClient linked;
    const std::string pdf = linked.folder.path() + "/Notebook.pdf";
    writeRandomFile(pdf, 4 * 1024 * 1024);
    std::vector<double> measured, bare, measuredCpu, bareCpu;
    for (auto _ : state) {
        auto start = Clock::now();
        double cpu = bench_support::processSeconds();
        if (!linked.upload(pdf)) {
            state.SkipWithError("the upload failed");
            return;
        }
        measured.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        measuredCpu.push_back(bench_support::processSeconds() - cpu);
        start = Clock::now();
        cpu = bench_support::processSeconds();
        if (!bareUpload(linked.server.baseUrl() + "/2/files/upload", linked.server.currentAccessToken(),
                        pdf)) {
            state.SkipWithError("the bare POST failed");
            return;
        }
        bare.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        bareCpu.push_back(bench_support::processSeconds() - cpu);
    }
    state.counters["upload_ms"] = 1000 * median(measured);
    state.counters["bare_ms"] = 1000 * median(bare);
    state.counters["ratio"] = median(measured) / median(bare);
    // Processor time of all threads (the server's too, alike on both sides):
    // what the client adds, apart from the thread hand-offs a loaded machine
    // stretches.
    state.counters["cpu_ratio"] = median(measuredCpu) / median(bareCpu);
}
BENCHMARK(UploadOverBarePost)->Unit(benchmark::kMillisecond)->Iterations(bench_support::iterations(25));

void ShareMainThreadShare(benchmark::State& state) {
    LinkedClient linked;
    const std::string pdf = linked.folder.path() + "/Notebook.pdf";
    writeRandomFile(pdf, 4 * 1024 * 1024);
    auto sharer = std::make_shared<scribora::DropBoxSharer>(linked.client);
    bench_support::measureMainThreadShare(state, *sharer, pdf, "Notebook.pdf", linked.env);
}
BENCHMARK(ShareMainThreadShare)->Unit(benchmark::kMillisecond)->Iterations(bench_support::iterations(25));

void UploadPeakMemory(benchmark::State& state) {
    LinkedClient linked;
    const std::string big = linked.folder.path() + "/Big.zip";
    writeRandomFile(big, 100 * 1024 * 1024);
    double extra = 0;
    for (auto _ : state) {
        // Forgets the peak so far (the file's writing), so the peak is the upload's.
        std::ofstream("/proc/self/clear_refs") << "5";
        const double before = bench_support::statusMegabytes("VmRSS:");
        if (!linked.upload(big)) {
            state.SkipWithError("the upload failed");
            return;
        }
        extra = std::max(extra, bench_support::statusMegabytes("VmHWM:") - before);
    }
    state.counters["peak_extra_MB"] = extra;
}
BENCHMARK(UploadPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(bench_support::iterations(2));

void SettingsOverSharingPopover(benchmark::State& state) {
    testing_support::TestEnvironment env;
    platform::Screen::mainScreen().setScale(1.0);
    auto window = platform::Window::create(platform::Rect(0, 0, 768, 1024));
    window->makeKeyAndVisible();
    auto hub = scribora::PopoverManager::create();
    hub->setView(window);
    auto dropBox = std::make_shared<scribora::ServiceSharer>("DropBox");
    auto evernote = std::make_shared<scribora::ServiceSharer>("Evernote");
    hub->setSettingsServices({dropBox, evernote});
    scribora::SharingViewController::Services sharing;
    sharing.renderer = scribora::ProcessingManager::sharedProcessingManager().shared_from_this();
    sharing.email = std::make_shared<scribora::EmailSharer>();
    sharing.dropBox = dropBox;
    sharing.evernote = evernote;
    sharing.destinations = {sharing.email, std::make_shared<scribora::ImagesSharer>(),
                            std::make_shared<scribora::iTunesSharer>(), dropBox, evernote};
    sharing.reachability = platform::Reachability::create([] { return true; });
    sharing.printingAvailable = [] { return false; };
    hub->setSharingServices(sharing);
    platform::BitmapContext frame(platform::Size{768, 1024}, 1.0);
    auto show = [&](bool settings) {
        const double start = bench_support::threadSeconds();
        settings ? hub->showSettings() : hub->showSharingSettings();
        window->layoutIfNeeded();
        window->renderFrame(frame);
        const double spent = bench_support::threadSeconds() - start;
        hub->removeCustomPopover();
        env.runUntilIdle();
        return spent;
    };
    show(true);
    show(false); // the sharing panel is made on its first showing and kept
    std::vector<double> settingsTimes, sharingTimes;
    for (auto _ : state) {
        settingsTimes.push_back(show(true));
        sharingTimes.push_back(show(false));
    }
    state.counters["settings_ms"] = 1000 * median(settingsTimes);
    state.counters["sharing_ms"] = 1000 * median(sharingTimes);
    state.counters["ratio"] = median(settingsTimes) / median(sharingTimes);
}
BENCHMARK(SettingsOverSharingPopover)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench_support::iterations(30));

} // namespace
