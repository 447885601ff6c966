#!/usr/bin/env bash
# Brings the translation files up to date with the texts in the sources: application/ into
# <folder>/<lang>.ts, ks_toolkit/ into <folder>/toolkit_<lang>.ts. New texts arrive unfinished;
# texts gone from the sources are dropped. Without locations, so edits elsewhere leave the
# files alone. Usage: update_translations.sh [folder] (default resources/translations).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
folder="${1:-$root/resources/translations}"
lupdate="${LUPDATE:-lupdate}"
for lang in de fr it es; do
  "$lupdate" -silent -no-obsolete -locations none -source-language en -target-language "$lang" \
    "$root/application" -ts "$folder/$lang.ts"
  "$lupdate" -silent -no-obsolete -locations none -source-language en -target-language "$lang" \
    "$root/ks_toolkit" -ts "$folder/toolkit_$lang.ts"
done
