#!/usr/bin/env bash
# Installs what Scribora needs, builds it and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh
BUILD_DIR="${SCRIBORA_BUILD_DIR:-build}"
export QT_QPA_PLATFORM=offscreen
export EGL_PLATFORM=surfaceless
cd "$BUILD_DIR"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
