#!/usr/bin/env bash
# Installs what is missing, builds, and starts Halvaro (under Xvfb when there is no display).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/install-deps.sh"
bash "$root/tools/build.sh" --no-bench
build="${HALVARO_BUILD_DIR:-$root/build}"
app="$build/application/halvaro"
if [ ! -x "$app" ]; then
  echo "Built the toolkit and tests; the halvaro executable does not exist yet, so there is nothing to start."
  exit 0
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a "$app" "$@"
fi
exec "$app" "$@"
