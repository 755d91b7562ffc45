#!/bin/sh
# The screensaver's cost: CPU time and frames a second of QuietVistas.scr in a
# 700 x 525 window at its 30 frames a second (see README.md).
#
# usage: bench/content/run.sh [BUILD_DIR] [SECONDS]
#   BUILD_DIR  a configured release build (default build/release)
#   SECONDS    length of each run (default 10)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/release}
seconds=${2:-10}
cmake --build "$build" --target quietvistas_content >/dev/null
program="$build/content/QuietVistas.scr"
out=$(mktemp -d)
trap 'rm -rf "$out"; [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true' EXIT

measure() { # label, then environment assignments for the run
    label=$1
    shift
    env "$@" TESSERA_OPTIONS="${EXTRA:-} --messages" /usr/bin/time -f "%U %S %e" -o "$out/time" \
        "$program" --window --seconds "$seconds" 2>"$out/messages" || true
    set -- $(cat "$out/time")
    frames=$(sed -n 's/.*QuietVistas: \([0-9]*\) frames in \([0-9]*\) ms.*/\1 \2/p' "$out/messages")
    set -- "$@" $frames
    awk -v label="$label" -v u="$1" -v s="$2" -v wall="$3" -v f="${4:-0}" -v ms="${5:-1}" 'BEGIN {
        printf "%-28s %6.1f %% of one core (user %.2f s + sys %.2f s over %.1f s), %5.1f frames a second\n",
               label, 100 * (u + s) / wall, u, s, wall, 1000 * f / ms }'
}

uptime
EXTRA="--headless --frameless" measure "headless (drawing only)"
if command -v Xvfb >/dev/null 2>&1; then
    Xvfb -displayfd 3 -screen 0 1024x768x24 3>"$out/display" 2>/dev/null &
    xvfb=$!
    for _ in 1 2 3 4 5 6 7 8 9 10; do [ -s "$out/display" ] && break; sleep 0.5; done
    EXTRA="" measure "Xvfb, SDL presenter" DISPLAY=":$(cat "$out/display")" QV_PRESENTER=sdl
fi
