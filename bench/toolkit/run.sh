#!/bin/sh
# Printing speed: 100,000 prints of a typical markup line into an off-screen 700 x 525
# image against the same text drawn straight with Cairo, in one process; and the time of one
# ShadowText of 40 characters with 3 blur passes on a 700 x 525 window.
#
# usage: bench/toolkit/run.sh [BUILD_DIR] [PRINTS] [SHADOWS]
#   BUILD_DIR  a configured release build (default build/release)
#   PRINTS     lines printed by each side (default 100000)
#   SHADOWS    ShadowText calls timed (default 200)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/release}
prints=${2:-100000}
shadows=${3:-200}

cmake --build "$build" --target bench_toolkit >/dev/null
uptime
"$build/bench/toolkit/bench_toolkit" "$prints" "$shadows"
