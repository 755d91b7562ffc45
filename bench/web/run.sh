#!/usr/bin/env bash
# Downloads a 256 MB file from nginx on 127.0.0.1 with a script (through the
# tessera script host, or web_fetch when no host is built) and with curl, and
# prints both times, their ratio and both peak memory figures.
#
#   bench/web/run.sh BUILD_DIR        (e.g. build/web-release)
#
# QV_BENCH_WEB_DRIVER=fetch measures web_fetch even when tessera is built.
# The data lives in a temporary directory under /tmp and is removed at the end.
set -euo pipefail

build=${1:-build/release}
size_mb=${QV_BENCH_WEB_MB:-256}
rounds=${QV_BENCH_WEB_ROUNDS:-3}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$build" && pwd)

dir=$(mktemp -d /tmp/qv-bench-web-XXXXXX)
nginx_pid=
cleanup() {
    if [ -n "$nginx_pid" ]; then kill "$nginx_pid" 2>/dev/null || true; wait "$nginx_pid" 2>/dev/null || true; fi
    rm -rf "$dir"
}
trap cleanup EXIT

mkdir -p "$dir/www"
head -c $((size_mb * 1024 * 1024)) /dev/urandom > "$dir/www/big.bin"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat > "$dir/nginx.conf" <<CONF
master_process off;
daemon off;
worker_processes 1;
error_log $dir/error.log;
pid $dir/nginx.pid;
events { worker_connections 64; }
http {
  access_log off;
  sendfile on;
  client_body_temp_path $dir/body; proxy_temp_path $dir/proxy; fastcgi_temp_path $dir/fastcgi;
  uwsgi_temp_path $dir/uwsgi; scgi_temp_path $dir/scgi;
  default_type application/octet-stream;
  server { listen 127.0.0.1:$port; root $dir/www; }
}
CONF
nginx -c "$dir/nginx.conf" -p "$dir" >/dev/null 2>&1 &
nginx_pid=$!
for _ in $(seq 100); do
    curl -s -o /dev/null "http://127.0.0.1:$port/" 2>/dev/null && break
    sleep 0.05
done
url="http://127.0.0.1:$port/big.bin"

tessera=$build/tools/tessera/tessera
if [ -x "$tessera" ] && [ "${QV_BENCH_WEB_DRIVER:-script}" = script ]; then
    cat > "$dir/fetch.tes" <<SCRIPT
Begin
  Web.DownloadFile("HTTP://127.0.0.1:$port/big.bin", "$dir/ours.bin");
  if Web.LastResult() <> 0 then
    FatalError(Web.GetErrorMsg());
End;
SCRIPT
    ours=("$tessera" run "$dir/fetch.tes")
    how="script through tessera"
else
    ours=("$build/bench/web/web_fetch" "HTTP://127.0.0.1:$port/big.bin" "$dir/ours.bin")
    how="web_fetch (one call of the downloader)"
fi

# Seconds and peak resident kilobytes of one command, from GNU time.
measure() {
    /usr/bin/time -f "%e %M" -o "$dir/time.out" "$@" >/dev/null
    cat "$dir/time.out"
}

best_ours=; best_curl=; mem_ours=; mem_curl=
for _ in $(seq "$rounds"); do
    read -r t m < <(measure curl -s -o "$dir/curl.bin" "$url")
    if [ -z "$best_curl" ] || awk "BEGIN{exit !($t < $best_curl)}"; then best_curl=$t; fi
    mem_curl=$m
    read -r t m < <(measure "${ours[@]}")
    if [ -z "$best_ours" ] || awk "BEGIN{exit !($t < $best_ours)}"; then best_ours=$t; fi
    mem_ours=$m
    cmp -s "$dir/curl.bin" "$dir/www/big.bin" || { echo "curl copy differs" >&2; exit 1; }
    cmp -s "$dir/ours.bin" "$dir/www/big.bin" || { echo "our copy differs" >&2; exit 1; }
    rm -f "$dir/curl.bin" "$dir/ours.bin"
done

echo "file:            ${size_mb} MB from nginx on 127.0.0.1 (best of $rounds)"
echo "ours:            ${best_ours} s, peak ${mem_ours} KB  [$how]"
echo "curl -s -o:      ${best_curl} s, peak ${mem_curl} KB"
awk "BEGIN{ if ($best_curl > 0) printf \"time ratio:      %.2f x curl\n\", $best_ours / $best_curl }"
