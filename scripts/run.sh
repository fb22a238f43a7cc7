#!/usr/bin/env bash
# Installs what is missing, builds, sets up (or updates) the machine and starts Tessivar in it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
bash "$here/scripts/deps.sh"
cmake -S "$here" -B "$build" -G Ninja
cmake --build "$build" --parallel "$(nproc)"
"$build/bin/w9x" setup
exec "$build/bin/w9x" run 'C:\Program Files\Kestrove\Vendrasil\Tessivar.exe'
