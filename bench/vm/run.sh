#!/bin/sh
# Compares tessera with Lua 5.4 on the same algorithms (whole process, medians
# of hyperfine runs) and prints the time ratio tessera/lua5.4 for each.
#
#   bench/vm/run.sh [path/to/tessera]      (default: build/release/tools/tessera/tessera)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
tessera=${1:-$here/../../build/release/tools/tessera/tessera}
lua=${LUA:-lua5.4}
runs=${RUNS:-5}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

printf '%-8s %12s %12s %8s\n' bench tessera_s lua_s ratio
for b in ${BENCHES:-sum fib strings fibproc fibfunc mandel calls}; do
    hyperfine --runs "$runs" --warmup 1 --export-json "$out/$b.json" \
        "$tessera run $here/$b.tes" "$lua $here/$b.lua" >/dev/null
    # Medians of the two commands, in order.
    set -- $(grep '"median"' "$out/$b.json" | sed 's/.*"median": *\([0-9.eE+-]*\).*/\1/')
    ratio=$(awk "BEGIN { printf \"%.2f\", $1 / $2 }")
    printf '%-8s %12.3f %12.3f %8s\n' "$b" "$1" "$2" "$ratio"
done
