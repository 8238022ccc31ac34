#!/usr/bin/env bash
# Fails, naming the files, when a C++ source of the tree differs from
# .clang-format (Debian's clang-format 14). `clang-format -i FILE` mends one.
set -euo pipefail
cd "$(dirname "$0")/.."
FORMAT="${CLANG_FORMAT:-$(command -v clang-format-14 || command -v clang-format || true)}"
if [ -z "$FORMAT" ]; then
  echo "clang-format not found: run ./scripts/install-deps.sh" >&2
  exit 1
fi
# Each difference is reported as "FILE:LINE:COL: error: code should be clang-formatted".
differ=$(git ls-files -z '*.cpp' '*.h' |
  xargs -0 -n 40 -P "$(nproc)" "$FORMAT" --dry-run --Werror 2>&1 |
  sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u || true)
if [ -n "$differ" ]; then
  echo "These files differ from .clang-format (run: $FORMAT -i FILE...):" >&2
  echo "$differ" | sed 's/^/  /' >&2
  exit 1
fi
echo "Every C++ source matches .clang-format."
