#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (headless). Extra flags go to build.sh.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/install-deps.sh"
bash "$root/tools/build.sh" "$@"
build="${HALVARO_BUILD_DIR:-$root/build}"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j "${HALVARO_JOBS:-$(nproc)}"
