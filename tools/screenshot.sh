#!/usr/bin/env bash
# Builds and writes a picture of the main window with IMAGE developed in it:
#   bash tools/screenshot.sh IMAGE OUT.png [WIDTHxHEIGHT]   (default 1600x1000)
# Runs offscreen with private settings.
set -euo pipefail
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 IMAGE OUT.png [WIDTHxHEIGHT]" >&2
  exit 2
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${HALVARO_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target halvaro_screenshot -j "${HALVARO_JOBS:-3}" >/dev/null
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" exec "$build/application/halvaro_screenshot" "$@"
