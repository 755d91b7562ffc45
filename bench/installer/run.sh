#!/usr/bin/env bash
# The setup program's figures (see README.md):
#   install  silent install of a 200 MB product against vozpack extract --all
#            and cp -r of the same files (target: install at most 1.3 x cp -r),
#            and, for scale, cp -r followed by a flush of every copied file
#   welcome  process start to the welcome screen, headless presenter
#            (median of 10 runs; target under 150 ms)
#   banner   the banner decoded and drawn through the installer's picture path
#            against djpeg of the same JPEG
#
# usage: bench/installer/run.sh [BUILD_DIR] [PART...]
#   BUILD_DIR  a configured release build (default build/release)
#   PART       install, welcome, banner (default: all three)
# Environment: RUNS (install runs of each command, default 1, after one
# warm-up), FILES and MEGABYTES (the product, default 150 and 200),
# WELCOME_RUNS (10), BANNER_REPEATS (2000), DJPEG_RUNS (300), TMPDIR.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
shift || true
parts=${*:-install welcome banner}

cmake --build "$build" --target quietvistas-setup vozpack quietvistas_setup bench_banner bench_setup_start \
    >/dev/null
setup_stub=$build/installer/quietvistas-setup
vozpack=$build/tools/vozpack/vozpack
product_setup=$build/content/QuietVistasSetup
banner=$build/content/banner.jpg

work=$(mktemp -d "${TMPDIR:-/tmp}/qv-bench-installer.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Field of result i of a hyperfine JSON export (median, mean, min, user, system).
field() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][int(sys.argv[2])][sys.argv[3]])' "$@"; }
# a / b to two places.
ratio() { python3 -c 'import sys; print("%.2f" % (float(sys.argv[1]) / float(sys.argv[2])))' "$1" "$2"; }
ms() { python3 -c 'import sys; print("%.0f" % (1000 * float(sys.argv[1])))' "$1"; }
us() { python3 -c 'import sys; print("%.1f" % (1e6 * float(sys.argv[1])))' "$1"; }

echo "load: $(uptime)"

install_part() {
    echo
    echo "== silent install against vozpack extract --all and cp -r"
    python3 "$here/gen.py" "$work" "${FILES:-150}" "${MEGABYTES:-200}"
    "$vozpack" build "$work/bench.manifest" -o "$work/bench.voz" >/dev/null
    "$vozpack" embed "$setup_stub" "$work/bench.voz" -o "$work/setup" >/dev/null
    rm -f "$work/bench.voz"
    echo "$(ls "$work/src" | wc -l) files, $(du -sb "$work/src" | cut -f1) bytes; setup program" \
        "$(stat -c %s "$work/setup") bytes"
    # Every run starts from a disk with nothing left to write back (sync), so
    # that no command pays for the one before it; each command's output stays
    # until its next run, and is checked below.
    cd "$work"
    hyperfine --style basic --warmup 1 --runs "${RUNS:-1}" --export-json times.json \
        --prepare "rm -rf P1; sync" --prepare "rm -rf X; sync" --prepare "rm -rf C; sync" \
        --prepare "rm -rf D; sync" \
        -n install "./setup --silent --prefix P1" \
        -n extract "'$vozpack' extract setup --all -o X" \
        -n "cp -r" "cp -r src C" \
        -n "cp -r + sync" "cp -r src D && sync D/* D" >/dev/null
    # The installed and extracted files are the sources.
    local product="P1/drive_c/Program Files/QuietVistas Bench/Bench" system=P1/drive_c/WINDOWS/system32
    for f in src/*; do
        name=${f#src/}
        installed="$product/$name"
        [ -f "$installed" ] || installed="$system/$name"
        cmp -s "$f" "$installed" || { echo "installed $name differs from its source" >&2; exit 1; }
        cmp -s "$f" "X/$name" || { echo "extracted $name differs from its source" >&2; exit 1; }
    done
    cd - >/dev/null
    local t
    for i in 0 1 2 3; do
        t=$(field "$work/times.json" $i median)
        printf '%-12s %6s ms  (CPU: user %s ms + system %s ms)\n' "$(field "$work/times.json" $i command)" \
            "$(ms "$t")" "$(ms "$(field "$work/times.json" $i user)")" "$(ms "$(field "$work/times.json" $i system)")"
    done
    local install extract copy
    install=$(field "$work/times.json" 0 median)
    extract=$(field "$work/times.json" 1 median)
    copy=$(field "$work/times.json" 2 median)
    echo "install / cp -r   = $(ratio "$install" "$copy")  (target 1.3 or less)"
    echo "install / extract = $(ratio "$install" "$extract")"
    echo "install / (cp -r + sync of every file) = $(ratio "$install" "$(field "$work/times.json" 3 median)")"
    rm -rf "$work/src" "$work/P1" "$work/X" "$work/C" "$work/D" "$work/setup"
}

welcome_part() {
    echo
    echo "== start to the welcome screen (QV_PRESENTER=headless, $product_setup)"
    mkdir -p "$work/welcome"
    QV_PRESENTER=headless "$build/bench/installer/bench_setup_start" "${WELCOME_RUNS:-10}" \
        "$product_setup" --prefix "$work/welcome" | tail -1
    echo "(target: median under 150 ms)"
}

banner_part() {
    echo
    echo "== banner: installer picture path against djpeg ($banner, $(stat -c %s "$banner") bytes)"
    local out draw32 best32
    out=$("$build/bench/installer/bench_banner" "$product_setup" "${BANNER_REPEATS:-2000}")
    echo "$out" | sed 1d
    draw32=$(echo "$out" | sed -n 's/^draw at 32 bits: median \([0-9.]*\) us.*/\1/p')
    best32=$(echo "$out" | sed -n 's/^draw at 32 bits: .*best \([0-9.]*\) us.*/\1/p')
    # djpeg's own decode: a run that decodes less a run that only starts
    # (-version), both whole processes, medians of many runs.
    hyperfine --style basic -N --warmup 20 --runs "${DJPEG_RUNS:-300}" --export-json "$work/djpeg.json" \
        -n decode "djpeg -outfile /dev/null $banner" -n start "djpeg -version" >/dev/null 2>&1
    local whole start decode
    whole=$(field "$work/djpeg.json" 0 median)
    start=$(field "$work/djpeg.json" 1 median)
    decode=$(python3 -c 'import sys; print(float(sys.argv[1]) - float(sys.argv[2]))' "$whole" "$start")
    echo "djpeg to /dev/null: median $(us "$whole") us a process, $(us "$start") us of it starting" \
        "(djpeg -version): decode $(us "$decode") us"
    # The best times: on a busy machine the steadier pair.
    local whole_best start_best decode_best
    whole_best=$(field "$work/djpeg.json" 0 min)
    start_best=$(field "$work/djpeg.json" 1 min)
    decode_best=$(python3 -c 'import sys; print(float(sys.argv[1]) - float(sys.argv[2]))' "$whole_best" "$start_best")
    echo "djpeg best times: $(us "$whole_best") us a process, $(us "$start_best") us starting: decode $(us "$decode_best") us"
    echo "installer draw (32 bits) / djpeg decode = $(ratio "$draw32" "$(us "$decode")") (medians)," \
        "$(ratio "$best32" "$(us "$decode_best")") (best times)"
    echo "installer draw (32 bits) / djpeg whole process = $(ratio "$draw32" "$(us "$whole")") (medians)"
}

for part in $parts; do
    case $part in
    install) install_part ;;
    welcome) welcome_part ;;
    banner) banner_part ;;
    *)
        echo "unknown part: $part (install, welcome, banner)" >&2
        exit 2
        ;;
    esac
done
