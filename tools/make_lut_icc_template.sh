#!/usr/bin/env bash
# Regenerates resources/data/icc/lut_template.icc with our own tool (Little CMS + the
# toolkit's ICC profile model).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
g++ -std=c++17 -O1 -fPIC -I"$root/ks_toolkit" \
  "$root/tools/make_lut_icc_template.cpp" \
  "$root/ks_toolkit/ks/icc/icc_profile.cpp" \
  "$root/ks_toolkit/ks/lut/lut_rgba_variable.cpp" \
  "$root/ks_toolkit/ks/foundation/exception.cpp" \
  $(pkg-config --cflags --libs lcms2 Qt5Core) -o "$work/make_lut_icc_template"
mkdir -p "$root/resources/data/icc"
"$work/make_lut_icc_template" "$root/resources/data/icc/lut_template.icc"
