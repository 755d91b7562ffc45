#!/usr/bin/env bash
# Two figures of the setup program on an install of about 200 MB (150 files):
#   1. the silent uninstall against `rm -r` of the same files (each run after a
#      fresh install; the uninstall reads every file back to check its SHA-256);
#   2. the silent install with --log FILE against the install without it (whose
#      log goes to Setup Log.txt in the product folder): what --log costs.
# Whole processes, the two sides alternating run by run, median of RUNS.
#
#   bench/uninstall/run.sh [BUILD_DIR] [WORK_DIR]
#
# BUILD_DIR holds a Release build with vozpack and quietvistas-setup (default
# build/release); the files, the setup program and the prefixes go to WORK_DIR
# (default BUILD_DIR/bench-uninstall), never committed.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${1:-build/release}
work=${2:-$build/bench-uninstall}
runs=${RUNS:-9}
vozpack=$(realpath "$build/tools/vozpack/vozpack")
stub=$(realpath "$build/installer/quietvistas-setup")
files=${FILES:-150}
file_kb=${FILE_KB:-1365} # 150 x 1365 KB = 200 MB

mkdir -p "$work"
work=$(realpath "$work")
setup=$work/setup
prefix=$work/prefix

if [ ! -x "$setup" ] || [ ! -f "$work/.generated-$files-$file_kb" ]; then
  echo "==> making a setup program of $files files of $file_kb KB"
  rm -rf "$work/src" && mkdir -p "$work/src"
  {
    echo "key Groups = APPLICATIONDATA"
    echo "key OuterFolder = \"Bench Software\""
    echo "key ProductFolder = Bench"
    echo "key NeedProgramFilesMB = 1"
    echo "key NeedInstallMB = 1"
    for i in $(seq 1 "$files"); do
      head -c "$((file_kb * 1024))" /dev/urandom > "$work/src/f$i.bin"
      echo "key APPLICATIONDATA Entry = f$i"
      echo "key APPLICATIONDATA Target = \"view $i.bin\""
      echo "file f$i = src/f$i.bin"
    done
  } > "$work/manifest"
  "$vozpack" build "$work/manifest" -o "$work/bench.voz"
  "$vozpack" embed "$stub" "$work/bench.voz" -o "$setup"
  rm -f "$work"/.generated-* && touch "$work/.generated-$files-$file_kb"
fi

# The setup program follows the stub it was made from.
if [ "$stub" -nt "$setup" ]; then
  "$vozpack" embed "$stub" "$work/bench.voz" -o "$setup"
fi

product="$prefix/drive_c/Program Files/Bench Software"
links="$prefix/drive_c/Documents and Settings/All Users/Start Menu/Programs/Bench Software"

# Seconds taken by a command (its output dropped).
seconds() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo "scale=4; ($end - $start) / 1000000000" | bc
}
install() { "$setup" --silent --prefix "$prefix" "$@"; }
median() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

# The two sides of each comparison alternate, run by run, so that the load of
# the shared machine falls on both alike.
: > "$work/uninstall.txt" && : > "$work/rm.txt" && : > "$work/plain.txt" && : > "$work/log.txt"
for i in $(seq 1 "$runs"); do
  echo "==> run $i of $runs"
  rm -rf "$prefix" && install >/dev/null 2>&1
  seconds "$setup" --uninstall --silent --prefix "$prefix" >> "$work/uninstall.txt"
  rm -rf "$prefix" && install >/dev/null 2>&1
  seconds rm -r "$product" "$links" >> "$work/rm.txt"
  rm -rf "$prefix"
  seconds install >> "$work/plain.txt"
  rm -rf "$prefix" "$work/install.log"
  seconds install --log "$work/install.log" >> "$work/log.txt"
done
rm -rf "$prefix"

u=$(median < "$work/uninstall.txt"); r=$(median < "$work/rm.txt")
a=$(median < "$work/plain.txt"); b=$(median < "$work/log.txt")
echo "uninstall (silent, $files files): median $u s; rm -r of the same: median $r s; ratio $(echo "scale=1; $u / $r" | bc)"
echo "install: median $a s; with --log FILE: median $b s; --log costs $(echo "scale=1; 100 * ($b - $a) / $a" | bc)%"
echo "(every run: uninstall $(tr '\n' ' ' < "$work/uninstall.txt")| rm $(tr '\n' ' ' < "$work/rm.txt"))"
echo "(every run: install $(tr '\n' ' ' < "$work/plain.txt")| --log $(tr '\n' ' ' < "$work/log.txt"))"
uptime
