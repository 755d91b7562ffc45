#!/usr/bin/env bash
# Two figures of the setup program on an install of about 200 MB (150 files):
#   1. the silent uninstall against `rm -r` of the same files (each run after a
#      fresh install; the uninstall reads every file back to check its SHA-256);
#   2. the silent install with --log FILE against the install without it (whose
#      log goes to Setup Log.txt in the product folder): what --log costs.
# Whole processes, median of several runs (hyperfine).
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
runs=${RUNS:-5}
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

install="'$setup' --silent --prefix '$prefix' 2>/dev/null"
product="$prefix/drive_c/Program Files/Bench Software"
links="$prefix/drive_c/Documents and Settings/All Users/Start Menu/Programs/Bench Software"

echo "==> uninstall against rm -r (each after a fresh install)"
hyperfine --runs "$runs" --export-json "$work/uninstall.json" \
  --prepare "rm -rf '$prefix' && $install" \
  -n "quietvistas-setup --uninstall --silent" "'$setup' --uninstall --silent --prefix '$prefix' 2>/dev/null" \
  -n "rm -r (the same files and folders)" "rm -r '$product' '$links'"

echo "==> install with and without --log"
hyperfine --runs "$runs" --export-json "$work/install.json" \
  --prepare "rm -rf '$prefix' '$work/install.log'" \
  -n "install (log in the product folder)" "$install" \
  -n "install --log FILE" "'$setup' --silent --prefix '$prefix' --log '$work/install.log' 2>/dev/null"

python3 - "$work" <<'PY'
import json, sys, statistics
work = sys.argv[1]
def medians(name):
    data = json.load(open(f"{work}/{name}.json"))["results"]
    return [statistics.median(r["times"]) for r in data]
u, r = medians("uninstall")
a, b = medians("install")
print(f"uninstall {u:.3f} s, rm -r {r:.3f} s: ratio {u / r:.1f}")
print(f"install {a:.3f} s, with --log {b:.3f} s: --log costs {100 * (b - a) / a:+.1f}%")
PY
uptime
