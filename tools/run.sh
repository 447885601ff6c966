#!/usr/bin/env bash
# Installs what is missing, builds, and starts Halvaro (under Xvfb when there is no display).
# Headless: QT_QPA_PLATFORM=offscreen bash tools/run.sh scan.tif
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/install-deps.sh"
bash "$root/tools/build.sh" --no-bench
build="${HALVARO_BUILD_DIR:-$root/build}"
app="$build/application/halvaro"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  exec xvfb-run -a "$app" "$@"
fi
exec "$app" "$@"
