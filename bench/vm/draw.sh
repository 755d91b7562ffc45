#!/bin/sh
# The drawing script against the same drawing in C++ on the toolkit (see README.md).
#
# usage: bench/vm/draw.sh [BUILD_DIR] [SHAPES] [REPEATS]
#   BUILD_DIR  a configured release build (default build/release)
#   SHAPES     lines, and rectangles, drawn by each side (default 10000)
#   REPEATS    runs of each side; the medians are compared (default 7)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/release}
cmake --build "$build" --target bench_script_draw >/dev/null
uptime
"$build/bench/vm/bench_script_draw" "${2:-10000}" "${3:-7}"
