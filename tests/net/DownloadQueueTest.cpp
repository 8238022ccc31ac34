/*
 * Tests DownloadQueue against a local test server and file URLs. Each request is fetched into its
 * destination path. Results reach the finished, failed and queue-finished handlers only when the
 * main loop runs. A Recorder attaches to all three handlers and notes the pending request count at
 * each report. The cases cover success, every kind of failure, and cancelling or destroying the
 * queue. Each checks that no destination or temporary file is left behind.
 */
#include "platform/net/DownloadQueue.h"
#include "platform/net/Url.h"
#include "tests/net/TestHttpServer.h"
#include "tests/support/TestEnvironment.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;
using platform::DownloadQueue;
using platform::DownloadResult;
using testing_support::TemporaryFolder;
using testing_support::TestEnvironment;

namespace {

// Reads in binary mode, so the zero bytes in the served pack survive the comparison.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sorted because directory order is unspecified, which lets the list be compared to a fixed one.
std::vector<std::string> names(const std::string& folder) {
    std::vector<std::string> out;
    for (auto& entry : fs::directory_iterator(folder)) {
        out.push_back(entry.path().filename().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Records what the queue reports, with the pending count each handler saw.
struct Recorder {
    std::vector<DownloadResult> finished;
    std::vector<DownloadResult> failed;
    std::vector<std::size_t> countsSeen;
    int queueFinished = 0;

    // The handlers hold this recorder and the queue by reference, so both must stay alive while
    // reports can still be delivered.
    void attach(DownloadQueue& queue) {
        queue.setFinishedHandler([this, &queue](const DownloadResult& r) {
            finished.push_back(r);
            countsSeen.push_back(queue.requestsCount());
        });
        queue.setFailedHandler([this, &queue](const DownloadResult& r) {
            failed.push_back(r);
            countsSeen.push_back(queue.requestsCount());
        });
        queue.setQueueFinishedHandler([this] { ++queueFinished; });
    }
};

} // namespace

TEST(DownloadQueueTest, DownloadsIntoFilesAndReportsOnTheMainLoop) {
    TestEnvironment env;
    net_test::TestHttpServer server;
    TemporaryFolder tmp;
    // The bytes are i * 13 cut to a char. Since 13 is odd, every byte value appears, including
    // zeros, across 300000 bytes.
    std::string pack(300000, '\0');
    for (std::size_t i = 0; i < pack.size(); ++i) {
        pack[i] = static_cast<char>(i * 13);
    }
    server.setFile("pack08.zip", pack);
    fs::create_directory(tmp.path() + "/pack host");
    std::ofstream(tmp.path() + "/pack host/local pack.zip") << "local pack";

    DownloadQueue queue(5);
    Recorder recorder;
    recorder.attach(queue);
    queue.addRequest(server.url("/file/pack08.zip"), tmp.path() + "/pack08.zip");
    queue.addRequest(platform::fileUrlFromPath(tmp.path() + "/pack host/local pack.zip"),
                     tmp.path() + "/local.zip");
    EXPECT_EQ(queue.requestsCount(), 2u);
    // The transfers are over, but reports wait for the loop, so nothing is recorded yet and the
    // count still reads 2.
    queue.waitUntilTransfersDone();
    EXPECT_TRUE(recorder.finished.empty()); // nothing reported until the loop runs
    EXPECT_EQ(queue.requestsCount(), 2u);

    env.runUntilIdle();
    ASSERT_EQ(recorder.finished.size(), 2u);
    EXPECT_TRUE(recorder.failed.empty());
    // The counts are 1 then 0: each request leaves the count before its handler runs.
    EXPECT_EQ(recorder.countsSeen, (std::vector<std::size_t>{1, 0}));
    EXPECT_EQ(recorder.queueFinished, 1);
    // The two run side by side, so either may finish first.
    for (const auto& result : recorder.finished) {
        // File URLs report status 0, and HTTP ones report 200.
        EXPECT_EQ(result.status, result.url.rfind("file:", 0) == 0 ? 0 : 200) << result.url;
        EXPECT_TRUE(result.error.empty());
    }
    EXPECT_EQ(readText(tmp.path() + "/pack08.zip"), pack);
    EXPECT_EQ(readText(tmp.path() + "/local.zip"), "local pack");
    EXPECT_EQ(names(tmp.path()),
              (std::vector<std::string>{"local.zip", "pack host", "pack08.zip"})); // no temporaries
}

TEST(DownloadQueueTest, EveryKindOfFailureReportsFailedAndLeavesNoFile) {
    TestEnvironment env;
    net_test::TestHttpServer server;
    TemporaryFolder tmp;
    struct Case {
        const char* what;
        std::string url;
        std::string destination;
    };
    // Each case has its own destination, which is how results are matched back to cases, since the
    // failures may be reported in any order.
    const Case cases[] = {
        {"404", server.url("/file/missing.zip"), tmp.path() + "/a.zip"},
        {"500", server.url("/status/500"), tmp.path() + "/b.zip"},
        {"connection refused", "http://127.0.0.1:1/x.zip", tmp.path() + "/c.zip"},
        {"time-out", server.url("/slow"), tmp.path() + "/d.zip"},
        {"missing file", "file://" + tmp.path() + "/nothing.zip", tmp.path() + "/e.zip"},
        {"redirect to a local file", server.url("/to-file"), tmp.path() + "/f.zip"},
        {"destination folder missing", server.url("/status/200"), tmp.path() + "/no/such/g.zip"},
        {"unknown scheme", "ftp://127.0.0.1/x.zip", tmp.path() + "/h.zip"},
    };
    DownloadQueue queue(0.5, 8);
    Recorder recorder;
    recorder.attach(queue);
    for (const auto& c : cases) {
        queue.addRequest(c.url, c.destination);
    }
    env.runUntilIdle(); // waits for the transfers as for any background work

    EXPECT_TRUE(recorder.finished.empty());
    ASSERT_EQ(recorder.failed.size(), std::size(cases));
    EXPECT_EQ(recorder.queueFinished, 1);
    for (const auto& c : cases) {
        auto it = std::find_if(recorder.failed.begin(), recorder.failed.end(),
                               [&](const DownloadResult& r) { return r.destinationPath == c.destination; });
        ASSERT_NE(it, recorder.failed.end()) << c.what;
        EXPECT_FALSE(it->error.empty()) << c.what;
    }
    // Every case leaves nothing behind, even a partly written transfer such as the time-out.
    EXPECT_TRUE(fs::is_empty(tmp.path())); // neither destinations nor temporaries
}

TEST(DownloadQueueTest, CancelledDownloadsReportNothingAndLeaveNoFile) {
    TestEnvironment env;
    net_test::TestHttpServer server;
    TemporaryFolder tmp;
    server.setFile("done.zip", "done");
    Recorder recorder;
    {
        DownloadQueue queue(5);
        recorder.attach(queue);
        queue.addRequest(server.url("/file/done.zip"), tmp.path() + "/done.zip");
        // The first download has finished, but its report is still queued for the loop. Cancelling
        // must therefore also drop reports that are already posted.
        queue.waitUntilTransfersDone(); // written, waiting for the loop
        queue.addRequest(server.url("/slow"), tmp.path() + "/slow.zip");
        queue.cancelAllOperations();
        // Cancelled requests leave the count at once, before any loop run.
        EXPECT_EQ(queue.requestsCount(), 0u);
        env.runUntilIdle();

        // A queue that goes away with work in flight cleans up after itself too.
        queue.addRequest(server.url("/file/done.zip"), tmp.path() + "/late.zip");
        queue.waitUntilTransfersDone();
        queue.addRequest(server.url("/slow"), tmp.path() + "/slow2.zip");
    }
    // The loop runs after the queue is gone. Any report it had posted must not reach the recorder.
    env.runUntilIdle();
    EXPECT_TRUE(recorder.finished.empty());
    EXPECT_TRUE(recorder.failed.empty());
    // Cancellation reports nothing, not even that the queue finished.
    EXPECT_EQ(recorder.queueFinished, 0);
    EXPECT_TRUE(fs::is_empty(tmp.path()));
}
