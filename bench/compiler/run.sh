#!/bin/sh
# Compile speed: our compiler against `luac5.4 -p` on equivalent generated
# programs of at least 50,000 lines.
#
# usage: bench/compiler/run.sh [BUILD_DIR] [LINES]
#   BUILD_DIR  a configured release build (default build/release)
#   LINES      script lines to generate (default 50000)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/release}
lines=${2:-50000}
out=${TMPDIR:-/tmp}/qv-compiler-bench

cmake --build "$build" --target compile_file >/dev/null
python3 "$here/gen.py" "$out" "$lines"
bin="$build/bench/compiler/compile_file"
"$bin" "$out/big.qs"
luac5.4 -p "$out/big.lua"

if command -v hyperfine >/dev/null 2>&1; then
    hyperfine --warmup 3 --min-runs 20 -N \
        --export-markdown "$out/result.md" \
        "$bin $out/big.qs" "luac5.4 -p $out/big.lua"
else
    for cmd in "$bin $out/big.qs" "luac5.4 -p $out/big.lua"; do
        echo "$cmd"
        /usr/bin/time -f "  %e s" sh -c "for i in 1 2 3 4 5 6 7 8 9 10; do $cmd; done"
    done
fi
