#!/usr/bin/env bash
# Configures and builds into $HALVARO_BUILD_DIR (default build/). Flags: --asan, --tsan, --no-bench.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${HALVARO_BUILD_DIR:-$root/build}"
opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
for a in "$@"; do
  case "$a" in
    --asan) opts+=(-DHALVARO_ASAN=ON) ;;
    --tsan) opts+=(-DHALVARO_TSAN=ON) ;;
    --no-bench) opts+=(-DHALVARO_BUILD_BENCH=OFF) ;;
    *) echo "unknown flag $a" >&2; exit 2 ;;
  esac
done
cmake -S "$root" -B "$build" -G Ninja "${opts[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)"
