#!/usr/bin/env bash
# Builds the whole suite with clang 14's AddressSanitizer and
# UndefinedBehaviorSanitizer into ./build-asan (or $SCRIBORA_ASAN_BUILD_DIR)
# and runs every test there; this also keeps the source building with clang.
# Any report fails the run. Leaks inside third-party libraries that we cannot
# mend are listed, each with its reason, in scripts/sanitizers/lsan.supp.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${SCRIBORA_ASAN_BUILD_DIR:-build-asan}"
JOBS="${SCRIBORA_JOBS:-$(nproc)}"
SANITIZE="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

# intercept_tls_get_addr=0: clang 14's runtime misreads the main thread's
# dynamic TLS under this glibc (a bogus block once Mesa's libraries are
# loaded) and its exit-time leak check then crashes ("Tracer caught signal
# 11"), depending on nothing more than the memory layout. Those blocks are
# malloc'ed, so the leak check still reaches what they hold.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0:strict_string_checks=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
export EGL_PLATFORM=surfaceless

if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  # -O1 keeps the instrumented suite quick to build and run; no benchmarks.
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
    -DCMAKE_C_FLAGS="$SANITIZE" -DCMAKE_CXX_FLAGS="$SANITIZE" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DSCRIBORA_BUILD_BENCH=OFF
fi
cmake --build "$BUILD_DIR" --parallel "$JOBS"
cd "$BUILD_DIR"
# Left out here only: the web engine's own code deletes an object with a
# sized delete of the wrong size when a page goes, which AddressSanitizer
# stops on, so a sanitized build never starts the engine. The real-engine
# test and the journeys that open the More screen run in ./test.sh. The
# journeys' second set, on a slow disk, runs in ./test.sh only (its preloaded
# library is left uninstrumented, so the sanitized application takes it too,
# as every journey here does).
ctest --output-on-failure --parallel "$JOBS" --timeout 1200 \
  -E '^(WebEngineTest|MoreJourney|MoreJourneyAtScaleTwo|StalledNetworkJourney|SlowDisk)[.]'
