#!/usr/bin/env bash
# Coverage-guided fuzzing of one target with libFuzzer (clang, address and undefined sanitizers).
# Usage: scripts/fuzz.sh TARGET [SECONDS]     e.g. scripts/fuzz.sh bmp 600
# Targets are the fuzz/fuzz_*.cpp files. New inputs go to build-fuzz/corpus/TARGET (the committed
# seeds under fuzz/corpus/TARGET are read, never written); a crash leaves its input in
# build-fuzz/crashes/TARGET.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
target=${1:?usage: scripts/fuzz.sh TARGET [SECONDS]}
seconds=${2:-60}
if [[ ! -f "$here/fuzz/fuzz_$target.cpp" ]]; then
  echo "no fuzz target '$target'; there are: $(cd "$here/fuzz" && ls fuzz_*.cpp | sed 's/fuzz_//; s/\.cpp//' | tr '\n' ' ')" >&2
  exit 2
fi
if ! [[ "$seconds" =~ ^[0-9]+$ ]]; then
  echo "SECONDS must be a whole number, not '$seconds'" >&2
  exit 2
fi
bash "$here/scripts/deps.sh" clang libclang-rt-14-dev
build=$here/build-fuzz
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DW9X_LIBFUZZER=ON \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang "${launcher[@]}" >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target "fuzz_$target"
mkdir -p "$build/corpus/$target" "$build/crashes/$target"
export QT_QPA_PLATFORM=offscreen
cd "$build/crashes/$target"
exec "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$build/crashes/$target/" "$build/corpus/$target" "$here/fuzz/corpus/$target"
