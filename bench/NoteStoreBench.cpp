// What creating a note adds to sending its bytes, against a loopback note
// store. CreateNoteOverBarePost: the createNote call of a note holding a
// 4 MB PDF (Thrift encoding, the POST through the client with its stall
// watch, the reply's decoding), timed in turn with a bare POST of the same
// encoded body to the same server with libcurl alone (goal: ratio at most
// 1.3).
// ShareOverBarePost: the whole share of that PDF (reading the file, its MD5,
// the ENML body, then the call) against the same bare POST.
// ShareMainThreadShare: the main thread's processor time during that share
// against the share's whole time (goal: at most 0.1; the file's reading,
// hashing and encoding run on a worker).

#include "bench/support/BarePost.h"
#include "bench/support/BenchRun.h"
#include "bench/support/MainThreadShare.h"
#include "bench/support/Median.h"
#include "platform/foundation/Settings.h"
#include "platform/net/HttpServerThread.h"
#include "platform/security/Digest.h"
#include "platform/security/SecretStore.h"
#include "platform/services/NoteServiceSession.h"
#include "platform/services/NoteStoreClient.h"
#include "platform/services/NoteStoreCodec.h"
#include "platform/services/ThriftBinary.h"
#include "sharing/EvernoteSharer.h"
#include "sharing/ShareItem.h"
#include "tests/support/TestEnvironment.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using bench_support::median;

constexpr std::size_t kPdfBytes = 4 * 1024 * 1024;
constexpr const char* kToken = "S=s1:U=1:bench";

// Answers every POST with a createNote reply holding a small stored note.
class NoteStore {
public:
    NoteStore() {
        server_.Post("/notestore", [](const httplib::Request& request, httplib::Response& response) {
            const platform::Bytes body(request.body.begin(),
                                       request.body.begin() + std::min<std::size_t>(64, request.body.size()));
            platform::thrift::BinaryReader reader(body);
            std::string name;
            platform::thrift::MessageType type{};
            std::int32_t sequence = 0;
            reader.readMessageBegin(name, type, sequence);
            platform::Bytes reply;
            platform::thrift::BinaryWriter writer(reply);
            writer.messageBegin("createNote", platform::thrift::MessageType::Reply, sequence);
            writer.fieldBegin(platform::thrift::Type::Struct, 0);
            writer.stringField(1, "stored-note");
            writer.fieldStop();
            writer.fieldStop();
            response.set_content(std::string(reply.begin(), reply.end()), "application/x-thrift");
        });
        port_ = serving_.start(server_);
    }
    ~NoteStore() { serving_.stop(); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/notestore"; }

private:
    httplib::Server server_;
    int port_ = 0;
    platform::HttpServerThread serving_;
};

struct Fixture {
    Fixture() {
        pdfPath = folder.path() + "/Trip.pdf";
        std::string pdf = "%PDF-1.4\n";
        std::mt19937 random(7);
        while (pdf.size() < kPdfBytes) {
            pdf += static_cast<char>(random());
        }
        std::ofstream(pdfPath, std::ios::binary) << pdf;

        note.title = "Trip";
        platform::notestore::Resource resource;
        resource.mime = "application/pdf";
        resource.data = platform::notestore::Data{platform::md5(pdf), static_cast<std::int32_t>(pdf.size()),
                                                  platform::Bytes(pdf.begin(), pdf.end())};
        resource.attributes = platform::notestore::ResourceAttributes{"Trip 2026-12-14 - 9-00.pdf"};
        note.resources.push_back(resource);
        bareUrl = store.url();
        bareBody = platform::notestore::encodeCreateNote(kToken, note, 1);
    }

    // One bare libcurl POST of the body from where it lies, timed; false
    // when it failed.
    bool timeBarePost(std::vector<double>& times) const {
        const auto start = Clock::now();
        bench_support::BarePost post;
        post.url = bareUrl;
        post.headers = {"Content-Type: application/x-thrift"};
        post.body = bareBody.data();
        post.bodySize = bareBody.size();
        const bool ok = bench_support::barePost(post);
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        return ok;
    }

    testing_support::TestEnvironment env;
    testing_support::TemporaryFolder folder;
    NoteStore store;
    std::string pdfPath;
    platform::notestore::Note note;
    std::string bareUrl;
    platform::Bytes bareBody;
};

// Per-iteration times, so that the ratio is taken of medians: on a shared
// machine a few stalled runs would otherwise decide it.
struct Times {
    std::vector<double> measured;
    std::vector<double> bare;
};

void report(benchmark::State& state, const Times& times) {
    const double measured = median(times.measured);
    const double bare = median(times.bare);
    state.counters["measured_ms"] = 1000 * measured;
    state.counters["bare_ms"] = 1000 * bare;
    state.counters["ratio"] = measured / bare;
}

void CreateNoteOverBarePost(benchmark::State& state) {
    Fixture fixture;
    auto client = platform::NoteStoreClient::create(20);
    Times times;
    for (auto _ : state) {
        bool created = false;
        const auto start = Clock::now();
        client->createNote(fixture.store.url(), kToken, fixture.note,
                           [&](platform::notestore::Result<platform::notestore::Note> result) {
                               created = std::holds_alternative<platform::notestore::Note>(result);
                           });
        while (client->pendingCalls() > 0) {
            fixture.env.runUntilIdle();
        }
        times.measured.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        if (!created || !fixture.timeBarePost(times.bare)) {
            state.SkipWithError("a call failed");
            return;
        }
    }
    report(state, times);
}

// A sharer linked to the fixture's note store, as a finished sign-in leaves it.
std::shared_ptr<scribora::EvernoteSharer> linkedSharer(const Fixture& fixture) {
    platform::SecretStore::shared().write(
        platform::NoteServiceSession::kSecretService, platform::NoteServiceSession::kSecretKey,
        "{\"token\":\"" + std::string(kToken) + "\",\"noteStoreUrl\":\"" + fixture.store.url() + "\"}");
    platform::NoteServiceSession::Configuration configuration;
    configuration.host = "http://127.0.0.1";
    configuration.consumerKey = "bench";
    configuration.consumerSecret = "bench";
    return std::make_shared<scribora::EvernoteSharer>(platform::NoteServiceSession::create(configuration));
}

void ShareMainThreadShare(benchmark::State& state) {
    Fixture fixture;
    auto sharer = linkedSharer(fixture);
    bench_support::measureMainThreadShare(state, *sharer, fixture.pdfPath, "Trip 2026-12-14 - 9-00.pdf",
                                          fixture.env);
}

void ShareOverBarePost(benchmark::State& state) {
    Fixture fixture;
    auto sharer = linkedSharer(fixture);
    struct Answers {
        int done = 0;
        void answered() { ++done; }
    };
    auto answers = std::make_shared<Answers>();
    sharer->setDoneSelector({answers, &Answers::answered});
    auto item = std::make_shared<scribora::ShareItem>();
    item->setPdfToShare(fixture.pdfPath);
    item->setUserInfo("Trip 2026-12-14 - 9-00.pdf");

    Times times;
    for (auto _ : state) {
        const auto start = Clock::now();
        sharer->share(item);
        while (sharer->isSharing()) {
            fixture.env.runUntilIdle();
        }
        times.measured.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        if (!fixture.timeBarePost(times.bare)) {
            state.SkipWithError("the bare POST failed");
            return;
        }
    }
    if (answers->done != static_cast<int>(state.iterations())) {
        state.SkipWithError("a share did not end in done");
        return;
    }
    report(state, times);
}

} // namespace

BENCHMARK(CreateNoteOverBarePost)->Unit(benchmark::kMillisecond)->Iterations(bench_support::iterations(40));
BENCHMARK(ShareOverBarePost)->Unit(benchmark::kMillisecond)->Iterations(bench_support::iterations(40));
BENCHMARK(ShareMainThreadShare)->Unit(benchmark::kMillisecond)->Iterations(bench_support::iterations(40));
