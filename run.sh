#!/usr/bin/env bash
# Installs what Scribora needs, builds it and starts it.
# Extra arguments go to the application (e.g. --home DIR).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh
BUILD_DIR="${SCRIBORA_BUILD_DIR:-build}"
exec "$BUILD_DIR/scribora" "$@"
