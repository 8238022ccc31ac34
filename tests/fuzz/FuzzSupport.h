#pragma once
// Shared by the fuzz targets. Each target defines LLVMFuzzerTestOneInput (and
// LLVMFuzzerInitialize when it needs set-up); it is built as a libFuzzer
// program with -DSCRIBORA_FUZZ=ON and always as a replay program
// (ReplayMain.cpp) that ctest runs over the target's corpus.
//
// A broken property aborts, so that libFuzzer keeps the input and the replay
// test fails.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace fuzz {

inline void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz property broken: %s\n", what);
        std::abort();
    }
}

inline std::span<const std::uint8_t> bytes(const std::uint8_t* data, std::size_t size) {
    return {data, size};
}

// A temporary folder of the process's own, made on first use and emptied
// for each input by the targets that write files.
const std::string& scratchFolder();

} // namespace fuzz
