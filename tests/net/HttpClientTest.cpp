/*
 * Tests HttpClient against a local test server. Completions run on the main loop's thread, after
 * waitUntilTransfersDone and a loop run. A transport failure (completed false, status 0) is kept
 * distinct from an HTTP status. Cancelled or orphaned requests never call back. Other tests cover
 * the blocking sendSynchronously, a body read from part of a file with a progress counter,
 * refusing a header with a line break, stopping every transfer at once, and the bound on waiting
 * requests, which is also checked for a DownloadQueue.
 */
#include "platform/net/HttpClient.h"
#include "platform/foundation/Dispatch.h"
#include "platform/net/DownloadQueue.h"
#include "tests/net/TestHttpServer.h"
#include "tests/support/TestEnvironment.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

using platform::HttpClient;
using platform::HttpRequest;
using platform::HttpResponse;
using testing_support::TestEnvironment;

namespace {

// Sends one request and runs the loop once the transfer is over.
HttpResponse roundTrip(TestEnvironment& env, HttpClient& client, HttpRequest request) {
    // Because the transfer is over before the loop runs, one runUntilIdle delivers the completion.
    // If none arrives, the expectation fails and a default response is returned.
    std::optional<HttpResponse> response;
    client.send(std::move(request), [&](const HttpResponse& r) { response = r; });
    client.waitUntilTransfersDone();
    env.runUntilIdle();
    EXPECT_TRUE(response.has_value());
    return response.value_or(HttpResponse{});
}

} // namespace

TEST(HttpClientTest, PostCarriesHeadersAndBodyAndCompletesOnTheMainLoopOnly) {
    TestEnvironment env;
    net_test::TestHttpServer server;
    HttpClient client;

    HttpRequest request;
    request.method = "POST";
    request.url = server.url("/echo");
    request.headers = {{"X-Test", "header value"}, {"Content-Type", "application/x-www-form-urlencoded"}};
    request.body = std::vector<std::uint8_t>(3000, 'b'); // past libcurl's 100-continue threshold
    request.body[0] = 0;                                 // binary bodies pass as they are

    std::optional<HttpResponse> response;
    std::thread::id ranOn;
    // The callback records its thread, so the test can check that it ran on this one, the loop's
    // thread.
    client.send(request, [&](const HttpResponse& r) {
        response = r;
        ranOn = std::this_thread::get_id();
    });
    client.waitUntilTransfersDone();
    EXPECT_FALSE(response.has_value()); // nothing runs until the loop does
    env.runUntilIdle();
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(response->succeeded()) << response->error;
    EXPECT_EQ(response->status, 200);
    // The echo is the method, the X-Test value and the body, separated by newlines.
    std::string expected = "POST\nheader value\n" + std::string(request.body.begin(), request.body.end());
    EXPECT_EQ(response->bodyText(), expected);
    EXPECT_EQ(response->header("x-reply"), "yes");
    // Asking for a header the reply lacks gives an empty result.
    EXPECT_FALSE(response->header("X-Missing"));
}

TEST(HttpClientTest, StatusAndTransportFailuresAreToldApart) {
    TestEnvironment env;
    net_test::TestHttpServer server;
    HttpClient client;
    struct Case {
        std::string url;
        bool completed;
        long status;
    };
    // completed is false only when no HTTP answer came at all. 404 and 500 complete with their
    // status.
    const Case cases[] = {
        {server.url("/status/200"), true, 200},
        {server.url("/status/204"), true, 204},
        {server.url("/status/404"), true, 404},
        {server.url("/status/500"), true, 500},
        {"http://127.0.0.1:1/refused", false, 0},
        {"file:///etc/hostname", false, 0}, // only http(s) here
        {"not a url", false, 0},
    };
    for (const auto& c : cases) {
        HttpRequest request;
        request.url = c.url;
        auto response = roundTrip(env, client, request);
        EXPECT_EQ(response.completed, c.completed) << c.url;
        EXPECT_EQ(response.status, c.status) << c.url;
        // succeeded needs a 2xx status: 204 / 100 is 2, so it succeeds, while 404 / 100 is 4, so
        // it does not.
        EXPECT_EQ(response.succeeded(), c.completed && c.status / 100 == 2) << c.url;
        // error is empty exactly when the request succeeded, so a completed 404 still carries an
        // error text.
        EXPECT_EQ(response.error.empty(), response.succeeded()) << c.url << ": " << response.error;
    }
}

TEST(HttpClientTest, SlowServerTimesOut) {
    TestEnvironment env;
    net_test::TestHttpServer server;
    HttpClient client;
    HttpRequest request;
    request.url = server.url("/slow");
    // The time-out is shorter than the stall on /slow, so the response ends as a time-out, not as
    // completed.
    request.timeout = 0.5;
    auto response = roundTrip(env, client, request);
    EXPECT_FALSE(response.completed);
    EXPECT_NE(response.error.find("timed out"), std::string::npos) << response.error;
}

TEST(HttpClientTest, CancelledOrOrphanedRequestsNeverComplete) {
    TestEnvironment env;
    net_test::TestHttpServer server;
    bool ran = false;
    {
        HttpClient client;
        HttpRequest request;
        request.url = server.url("/echo");
        // send returns an id, which cancel takes.
        auto id = client.send(request, [&](const HttpResponse&) { ran = true; });
        client.waitUntilTransfersDone();
        client.cancel(id); // after the transfer, before the loop ran its completion
        env.runUntilIdle();
        EXPECT_FALSE(ran);

        // This request is still waiting when the client is destroyed, so only the destructor can
        // keep its callback from running.
        request.url = server.url("/slow");
        client.send(request, [&](const HttpResponse&) { ran = true; });
        // The client goes away with the request still waiting on the server.
    }
    // Any completion the destroyed client had posted would run here, so ran must stay false.
    env.runUntilIdle();
    EXPECT_FALSE(ran);
}

TEST(HttpClientTest, HeaderWithALineBreakIsRefusedBeforeSending) {
    TestEnvironment env;
    net_test::TestHttpServer server;
    HttpClient client;
    HttpRequest request;
    request.url = server.url("/echo");
    // The CRLF would start a second header line. The request must be refused before any connection
    // is made, so the server counts none.
    request.headers = {{"X-Test", "a\r\nX-Injected: 1"}};
    auto response = roundTrip(env, client, request);
    EXPECT_FALSE(response.completed);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST(HttpClientTest, SynchronousSendBlocksOnTheCallingThread) {
    TestEnvironment env;
    net_test::TestHttpServer server;
    HttpRequest request;
    request.method = "PUT";
    request.url = server.url("/echo");
    request.body = {'x'};
    // sendSynchronously returns the response directly on this thread, with no loop run.
    auto response = HttpClient::sendSynchronously(request);
    EXPECT_TRUE(response.succeeded());
    // With no X-Test header, the middle line is empty: PUT, an empty line, then x.
    EXPECT_EQ(response.bodyText(), "PUT\n\nx");

    request.method = "POST";
    request.body.clear();
    // An empty POST body still echoes both newlines.
    response = HttpClient::sendSynchronously(request);
    EXPECT_TRUE(response.succeeded());
    EXPECT_EQ(response.bodyText(), "POST\n\n");
}

TEST(HttpClientTest, AFilePartIsSentAsTheBodyAndProgressIsCounted) {
    TestEnvironment env;
    testing_support::TemporaryFolder folder;
    const std::string path = folder.path() + "/body.bin";
    std::string content;
    // 9000 letters cycling from a to z, so any slice of the file has a known content.
    for (int i = 0; i < 9000; ++i) {
        content.push_back(static_cast<char>('a' + i % 26));
    }
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(content.data(), 1, content.size(), file);
        std::fclose(file);
    }
    net_test::TestHttpServer server;
    HttpClient client;

    HttpRequest request;
    request.method = "POST";
    request.url = server.url("/echo");
    request.headers = {{"X-Test", "part"}};
    request.body = {'i', 'g', 'n', 'o', 'r', 'e', 'd'};
    // The FilePart's numbers act as offset and length: bytes 1000 to 7999 are sent, and the
    // in-memory body is ignored.
    request.bodyFile = HttpRequest::FilePart{path, 1000, 7000};
    // The shared atomic counter grows as the body goes out, so afterwards it reads at least the
    // 7000 bytes sent.
    request.progress = std::make_shared<std::atomic<std::uint64_t>>(0);
    auto response = roundTrip(env, client, request);
    EXPECT_TRUE(response.succeeded()) << response.error;
    EXPECT_TRUE(response.bodyText() == "POST\npart\n" + content.substr(1000, 7000));
    EXPECT_GE(request.progress->load(), 7000u);

    // A missing file fails before any answer, with an error text.
    request.bodyFile = HttpRequest::FilePart{folder.path() + "/missing.bin", 0, 10};
    response = roundTrip(env, client, request);
    EXPECT_FALSE(response.completed);
    EXPECT_FALSE(response.error.empty());
}

// At quit (the waiting threads stopped) every transfer gives up at once: a
// request waiting on a stalled server (whose time-out is far off) and a
// download, and what starts later never reaches the server.
TEST(HttpClientTest, StoppingEveryTransferEndsRunningAndLaterOnes) {
    TestEnvironment env;
    net_test::TestHttpServer server;
    HttpClient client;
    HttpRequest request;
    request.url = server.url("/slow");
    request.timeout = 8; // the server's stall outlasts it; a stopped request ends long before
    std::optional<HttpResponse> waiting;
    client.send(request, [&](const HttpResponse& r) { waiting = r; });
    platform::DownloadQueue downloads(8);
    testing_support::TemporaryFolder folder;
    std::optional<platform::DownloadResult> download;
    downloads.setFailedHandler([&](const platform::DownloadResult& r) { download = r; });
    downloads.addRequest(server.url("/slow"), folder.path() + "/slow");
    // Polls for up to 500 x 10 ms until both the request and the download are stalled inside the
    // server.
    for (int i = 0; i < 500 && server.slowRequestsStarted() < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(server.slowRequestsStarted(), 2);

    // Stopping waiting threads makes both running transfers give up, and the two waits return once
    // they have.
    platform::Dispatch::setWaitingThreadsStopped(true);
    client.waitUntilTransfersDone();
    downloads.waitUntilTransfersDone();
    // The server's count so far. A request sent while stopped must not raise it.
    const int answered = server.requestCount();
    request.url = server.url("/echo");
    const auto later = HttpClient::sendSynchronously(request);
    platform::Dispatch::setWaitingThreadsStopped(false);
    env.runUntilIdle();

    ASSERT_TRUE(waiting);
    EXPECT_FALSE(waiting->completed);
    // The error must not be a time-out: the stop ended the request, not the 8-unit limit.
    EXPECT_EQ(waiting->error.find("timed out"), std::string::npos) << waiting->error;
    EXPECT_FALSE(later.completed);
    EXPECT_EQ(server.requestCount(), answered) << "a request after the stop reached the server";
    // The download fails the same way and leaves no file.
    ASSERT_TRUE(download);
    EXPECT_EQ(download->error.find("timed out"), std::string::npos) << download->error;
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/slow"));

    // Transfers run again once let.
    EXPECT_TRUE(HttpClient::sendSynchronously(request).succeeded());
    server.release();
}

// A client's waiting requests are bounded: past the bound a request fails at
// once, never reaching the server, and a download the same way.
TEST(HttpClientTest, RequestsPastTheWaitingBoundAreRefusedAtOnce) {
    TestEnvironment env;
    net_test::TestHttpServer server;
    testing_support::TemporaryFolder folder;
    // With these arguments, three of the client's four requests and two of the queue's three
    // downloads are accepted. The last of each is refused.
    HttpClient client(1, 2);
    platform::DownloadQueue downloads(8, 1, 1);
    std::vector<HttpResponse> responses;
    std::vector<platform::DownloadResult> failures;
    downloads.setFailedHandler([&](const platform::DownloadResult& r) { failures.push_back(r); });
    HttpRequest request;
    request.url = server.url("/slow");
    for (int i = 0; i < 4; ++i) {
        client.send(request, [&](const HttpResponse& r) { responses.push_back(r); });
    }
    for (int i = 0; i < 3; ++i) {
        downloads.addRequest(server.url("/slow"), folder.path() + "/slow" + std::to_string(i));
    }
    EXPECT_TRUE(responses.empty() && failures.empty()) << "answers come later, on the main loop";
    for (int i = 0; i < 500 && server.slowRequestsStarted() < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A single runDue, not runUntilIdle, which would wait for the stalled transfers. Only the two
    // refusals are ready to deliver by now.
    env.loop().runDue();
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_FALSE(responses[0].completed);
    EXPECT_EQ(responses[0].error, HttpClient::kTooManyWaitingError);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].error, platform::DownloadQueue::kTooManyWaitingError);
    // The refused download is the last one added, slow2.
    EXPECT_EQ(failures[0].destinationPath, folder.path() + "/slow2");

    // Once released, the three accepted requests end and report, making four responses in all.
    server.release();
    env.runUntilIdle();
    EXPECT_EQ(responses.size(), 4u);
    EXPECT_EQ(server.slowRequestsStarted(), 3 + 2) << "the refused ones never reached the server";
}
