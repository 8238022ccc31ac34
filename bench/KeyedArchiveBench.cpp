// Reading a notebook-sized keyed archive (200 pages of a text box, a picture
// and a painting each, with dates, rectangle texts and a shared current page)
// next to libplist's bare parse of the same bytes. The goal: the whole read,
// checks and objects included, takes at most twice the bare parse.

#include "bench/support/ProcessMeasures.h"
#include "tests/foundation/KeyedArchiveTestGraph.h"

#include "platform/foundation/PlistHandle.h"

#include <benchmark/benchmark.h>

using namespace platform;

namespace {

const std::vector<std::uint8_t>& notebookBytes() {
    static const std::vector<std::uint8_t> bytes =
        *KeyedArchiver::archivedDataWithRootObject(ArchiveValue(archive_test::makeNotebook(200)));
    return bytes;
}

const ArchiveClassRegistry& registry() {
    static ArchiveClassRegistry* registry = [] {
        auto made = new ArchiveClassRegistry;
        archive_test::registerSampleClasses(*made);
        return made;
    }();
    return *registry;
}

void bareParse(const std::vector<std::uint8_t>& bytes) {
    plist_t root = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()),
                   &root);
    benchmark::DoNotOptimize(root);
    plist_free(root);
}

void unarchive(const std::vector<std::uint8_t>& bytes) {
    auto result = KeyedUnarchiver::unarchiveObjectWithData(bytes, registry());
    if (!result)
        std::abort();
    benchmark::DoNotOptimize(result.root);
}

void BM_BareParse(benchmark::State& state) {
    const auto& bytes = notebookBytes();
    for (auto _ : state)
        bareParse(bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMicrosecond);

void BM_Unarchive(benchmark::State& state) {
    const auto& bytes = notebookBytes();
    for (auto _ : state)
        unarchive(bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Unarchive)->Unit(benchmark::kMicrosecond);

// Both in turn, so that the ratio compares runs under the same conditions;
// timed by this thread's CPU clock, so that a busy machine does not skew it.
using bench_support::threadSeconds;

void BM_UnarchiveOverBareParse(benchmark::State& state) {
    const auto& bytes = notebookBytes();
    double parse = 0;
    double decode = 0;
    for (auto _ : state) {
        const double start = threadSeconds();
        bareParse(bytes);
        const double middle = threadSeconds();
        unarchive(bytes);
        const double end = threadSeconds();
        parse += middle - start;
        decode += end - middle;
    }
    state.counters["archive_bytes"] = static_cast<double>(bytes.size());
    state.counters["ratio"] = decode / parse;
}
BENCHMARK(BM_UnarchiveOverBareParse)->Unit(benchmark::kMicrosecond);

// The structural check that runs before the parse, alone.
void BM_CheckBeforeParse(benchmark::State& state) {
    const auto& bytes = notebookBytes();
    for (auto _ : state) {
        benchmark::DoNotOptimize(checkBinaryPlist(bytes));
    }
}
BENCHMARK(BM_CheckBeforeParse)->Unit(benchmark::kMicrosecond);

void BM_Archive(benchmark::State& state) {
    auto note = archive_test::makeNotebook(200);
    for (auto _ : state) {
        auto bytes = KeyedArchiver::archivedDataWithRootObject(ArchiveValue(note));
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_Archive)->Unit(benchmark::kMicrosecond);

} // namespace
