// The peak resident size of a process that exports a heavy-ink notebook
// (bench/support/NotebookBench.h) as PDF, 20 and 100 pages, at screen scales
// 1 and 2. Each export runs in a child process of its own (this program,
// started again with --export-child), so that one run's heap does not carry
// into the next; the child reports the peak of its whole life, setup
// included, and the peak before the export began.
//
// Goals: 100 pages within 5 MB of 20 pages (the PDF writer stays flat in the
// page count), and the scale-2 peak within 1.5 times the scale-1 peak.

#include "bench/support/BenchRun.h"
#include "bench/support/NotebookBench.h"
#include "bench/support/ProcessMeasures.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr const char* kChildFlag = "--export-child";

struct Peak {
    double beforeExport = 0; // MB, the setup's peak
    double whole = 0;        // MB, the process's peak
};

// Runs in the child: builds the notebook, exports it once, prints the peaks.
int exportInChild(double scale, int pages) {
    Peak peak;
    {
        bench_support::NotebookBench bench(scale, bench_support::heavy, pages);
        bench.settle();
        peak.beforeExport = bench_support::statusMegabytes("VmHWM:");
        bench.renderer->prepareNoteForSharingPDF(bench.note);
        bench.finishRun();
        if (!bench.recorder->last || !bench.recorder->last->pdfToShare()) {
            std::fprintf(stderr, "the export wrote no PDF\n");
            return 1;
        }
        peak.whole = bench_support::statusMegabytes("VmHWM:");
    }
    std::printf("%f %f\n", peak.beforeExport, peak.whole);
    return 0;
}

// Starts this program as an export child and reads its peaks.
Peak peakOfChild(double scale, int pages) {
    int out[2];
    if (::pipe(out) != 0) {
        std::abort();
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // The child's log (every stroke, every file) would bury the figures.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string scaleText = std::to_string(scale), pagesText = std::to_string(pages);
    std::string self = "/proc/self/exe";
    char* argv[] = {self.data(), const_cast<char*>(kChildFlag), scaleText.data(), pagesText.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, environ) != 0) {
        std::abort();
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, std::size_t(n));
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    Peak peak;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(text.c_str(), "%lf %lf", &peak.beforeExport, &peak.whole) != 2) {
        std::fprintf(stderr, "export child failed (status %d): %s\n", status, text.c_str());
        std::abort();
    }
    return peak;
}

void PdfExportPeakMemory(benchmark::State& state) {
    Peak peaks[2][2]; // [scale - 1][20 pages, 100 pages]
    for (auto _ : state) {
        for (int scale : {1, 2}) {
            for (int size : {0, 1}) {
                peaks[scale - 1][size] = peakOfChild(scale, size ? 100 : 20);
            }
        }
    }
    for (int scale : {1, 2}) {
        const std::string s = "s" + std::to_string(scale) + "_";
        const auto& p = peaks[scale - 1];
        state.counters[s + "setup_MB"] = p[0].beforeExport;
        state.counters[s + "peak20_MB"] = p[0].whole;
        state.counters[s + "peak100_MB"] = p[1].whole;
        // Goal: at most 5.
        state.counters[s + "growth_100_over_20_MB"] = p[1].whole - p[0].whole;
    }
    // Goal: at most 1.5.
    state.counters["scale2_over_scale1"] = peaks[1][0].whole / peaks[0][0].whole;
}

} // namespace

BENCHMARK(PdfExportPeakMemory)->Unit(benchmark::kSecond)->Iterations(bench_support::iterations(1));

int main(int argc, char** argv) {
    bench_support::prepareBenchmarkProcess();
    if (argc == 4 && std::strcmp(argv[1], kChildFlag) == 0) {
        QGuiApplication app(argc, argv);
        return exportInChild(std::atof(argv[2]), std::atoi(argv[3]));
    }
    return bench_support::runBenchmarks(argc, argv);
}
