// What sharing adds to the renderer. A 20-page notebook shared as a zip to
// the Documents folder and the pictures folder, timed in turn with the
// renderer's run alone: DestinationsOverRenderer gives their ratio (goal at
// most 1.2). A 20-page PDF mailed to a loopback SMTP server, timed in turn
// with writing the same bytes to a local TCP socket: MailOverSocket gives
// the ratio (base64 and MIME building must not dominate).

#include "bench/support/BenchRun.h"
#include "bench/support/ShareRecorder.h"
#include "editor/ToolsManager.h"
#include "model/FilesUtils.h"
#include "model/Note.h"
#include "model/NotesManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/SmtpTransport.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "sharing/EmailSharer.h"
#include "sharing/ImagesSharer.h"
#include "sharing/ProcessingManager.h"
#include "sharing/ShareItem.h"
#include "sharing/iTunesSharer.h"
#include "tests/support/SmtpTestServer.h"
#include "tests/support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace scribora;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kPages = 20;

using Recorder = bench_support::ShareRecorder;

// Done and error callbacks both land here, so the count records that a destination answered, not
// that it succeeded.
struct Answers {
    int count = 0;
    void answered() { ++count; }
};

// A current notebook of 20 lined pages and a renderer of its own.
class Notebook {
public:
    // Builds the shared state the sharers read. The pictures location is pointed at a temporary
    // folder so those outputs can be found and removed. Pages are added until there are 20. The
    // notebook becomes the current one, the processing flag is set, and the renderer reports each
    // finished item to the recorder.
    Notebook() {
        platform::Folders::createAll();
        platform::Screen::mainScreen().setScale(1);
        FilesUtils::createAllSubcategoriesForInApp();
        ::setenv("XDG_PICTURES_DIR", pictures.path().c_str(), 1);
        window = platform::Window::create({0, 0, 768, 1024});
        host = platform::View::create(platform::Rect(0, 20, 768, 1004));
        window->addSubview(host);
        note = std::make_shared<Note>();
        note->setNoteTitle(std::string("Bench"));
        note->setBackgroundFile("01_Basic/02_Lined.png");
        while (note->pages().size() < kPages) {
            note->createPage();
        }
        note->setCurrentPage(note->pages().front());
        NotesManager::sharedNotesManager().setCurrentNote(note);
        ToolsManager::sharedToolsManager().setIsProcessing(true);
        renderer->setView(host);
        renderer->setFinishPreparing({recorder, &Recorder::finishPreparing});
    }
    // Undoes the shared state the constructor set, including resetting the shared notes manager,
    // so the next benchmark starts from a fresh registry.
    ~Notebook() {
        ::unsetenv("XDG_PICTURES_DIR");
        ToolsManager::sharedToolsManager().setIsProcessing(false);
        NotesManager::resetShared();
    }

    // Starts an image or PDF preparation, then advances the mock clock one step delay at a time
    // until the renderer stops preparing. No real waiting is needed, so only the work is timed. It
    // returns the item the recorder last received.
    std::shared_ptr<ShareItem> render(bool pdf) {
        pdf ? renderer->prepareNoteForSharingPDF(note) : renderer->prepareNoteForSharing(note);
        while (renderer->isPreparingNote()) {
            env.advance(ProcessingManager::kStepDelay);
        }
        return recorder->last;
    }

    // Declared first, so the test environment is built before the renderer and the other members
    // and destroyed after them.
    testing_support::TestEnvironment env;
    testing_support::TemporaryFolder pictures;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::View> host;
    std::shared_ptr<Note> note;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<ProcessingManager> renderer = ProcessingManager::create();
};

// Each iteration renders the notebook twice: once alone, and once followed by sharing to both
// destinations. The ratio divides the second total by the first, so the renderer's share cancels
// out.
void DestinationsOverRenderer(benchmark::State& state) {
    Notebook bench;
    auto album = std::make_shared<ImagesSharer>();
    auto documents = std::make_shared<iTunesSharer>();
    auto answers = std::make_shared<Answers>();
    // Both destinations report to the same counter, through both their done and their error
    // callbacks.
    for (SharingDestination* destination :
         {static_cast<SharingDestination*>(album.get()), static_cast<SharingDestination*>(documents.get())}) {
        destination->setDoneSelector({answers, &Answers::answered});
        destination->setErrorSelector({answers, &Answers::answered});
    }
    std::chrono::duration<double> alone{}, shared{};
    for (auto _ : state) {
        auto start = Clock::now();
        bench.render(false);
        alone += Clock::now() - start;

        start = Clock::now();
        auto item = bench.render(false);
        documents->share(item);
        album->share(item);
        // Runs the loop until idle, so work the sharers posted for later finishes inside the timed
        // span.
        bench.env.runUntilIdle();
        shared += Clock::now() - start;

        state.PauseTiming();
        // The outputs are removed untimed, so each iteration writes into emptied folders. The
        // item's user info gives the name of its entry under Documents.
        fs::remove_all(FilesUtils::getDocumentsFolder() + "/" + *item->userInfo());
        fs::remove_all(bench.pictures.path() + "/Scribora");
        state.ResumeTiming();
    }
    // Two answers are expected per iteration, one for each destination. Errors also count, so this
    // catches only a destination that never answered.
    if (answers->count != 2 * int(state.iterations())) {
        state.SkipWithError("a destination failed");
    }
    state.counters["ratio"] = shared.count() / alone.count();
}

// Reads and drops everything sent to it; one connection at a time.
class SinkServer {
public:
    SinkServer() { listener_ = testing_support::listenOnLoopback(port_); }
    ~SinkServer() { ::close(listener_); }

    // Sends the bytes over a fresh connection and waits until all were read.
    void send(const std::vector<std::uint8_t>& bytes) {
        // The reader accepts one connection and reads until `recv` returns 0 (the peer's write
        // side shut down) or fails, discarding the data.
        std::thread reader([this] {
            const int client = ::accept(listener_, nullptr, nullptr);
            char chunk[65536];
            while (::recv(client, chunk, sizeof chunk, 0) > 0) {
            }
            ::close(client);
        });
        const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        // Turns off Nagle's algorithm, so the last small segments go out at once instead of
        // waiting for acknowledgements.
        const int on = 1;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(std::uint16_t(port_));
        ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        testing_support::sendAll(socket, bytes.data(), bytes.size());
        ::shutdown(socket, SHUT_WR);
        // The write side was shut down just above, so the reader sees end of stream and exits.
        // Joining here also means every byte was read before the time is taken.
        reader.join();
        ::close(socket);
    }

private:
    int listener_ = -1;
    int port_ = 0;
};

// The PDF is rendered once, outside the loop. Each iteration mails it through the loopback SMTP
// server, then writes the same bytes raw to the sink. The ratio therefore weighs message building
// and the SMTP exchange against plain transfer of the attachment.
void MailOverSocket(benchmark::State& state) {
    Notebook bench;
    const auto item = bench.render(true);
    const auto attachment = EmailSharer::attachmentForItem(*item);
    if (!attachment) {
        state.SkipWithError("no PDF");
        return;
    }
    testing_support::SmtpTestServer smtp;
    SinkServer sink;
    platform::SmtpSettings settings;
    settings.host = "127.0.0.1";
    settings.port = smtp.port();
    settings.from = "notes@example.org";
    // No transport security, so no TLS handshake or encryption enters the mail time.
    settings.security = platform::SmtpSecurity::None;
    platform::MailMessage message;
    message.to = {"friend@example.org"};
    message.subject = "Bench";
    message.attachment = *attachment;

    std::chrono::duration<double> mail{}, socket{};
    for (auto _ : state) {
        auto start = Clock::now();
        // A failed send ends the benchmark with an error instead of timing a partial exchange.
        if (!platform::SmtpTransport::sendSynchronously(settings, message).sent) {
            state.SkipWithError("not sent");
            return;
        }
        mail += Clock::now() - start;
        start = Clock::now();
        sink.send(attachment->data);
        socket += Clock::now() - start;
    }
    state.counters["pdf_bytes"] = double(attachment->data.size());
    // Both totals cover the same number of iterations, so their ratio equals the ratio of the
    // per-iteration means.
    state.counters["ratio"] = mail.count() / socket.count();
}

BENCHMARK(DestinationsOverRenderer)->Unit(benchmark::kMillisecond)->Iterations(bench_support::iterations(3));
BENCHMARK(MailOverSocket)->Unit(benchmark::kMillisecond)->Iterations(bench_support::iterations(20));

} // namespace
