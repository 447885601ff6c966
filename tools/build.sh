#!/usr/bin/env bash
# Configures and builds into $HALVARO_BUILD_DIR (default build/). Flags: --asan, --tsan, --no-bench.
# HALVARO_JOBS limits the parallel jobs (default: every core).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${HALVARO_BUILD_DIR:-$root/build}"
# Optimised without debug information by default (quicker to build on small machines);
# the sanitizer builds keep line tables so their reports name the source lines.
opts=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG")
for a in "$@"; do
  case "$a" in
    --asan) opts+=(-DHALVARO_ASAN=ON "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -g1 -DNDEBUG") ;;
    --tsan) opts+=(-DHALVARO_TSAN=ON "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -g1 -DNDEBUG") ;;
    --no-bench) opts+=(-DHALVARO_BUILD_BENCH=OFF) ;;
    *) echo "unknown flag $a" >&2; exit 2 ;;
  esac
done
cmake -S "$root" -B "$build" -G Ninja "${opts[@]}" >/dev/null
# A Q_OBJECT header that arrives with a merge does not make CMake's moc step run again on its
# own; dropping the step's stamp makes it rescan (it regenerates only what changed).
find "$build" -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build "$build" -j "${HALVARO_JOBS:-$(nproc)}"
