#!/usr/bin/env bash
# Start-up time of the client, from launch to the main window's first paint.
# Runs the client RUNS times (default 11) under Xvfb, each with an empty AppDir and fresh XDG
# folders; QO_BENCH_FIRST_PAINT makes the client end at its first paint. Prints the median and the
# worst time in milliseconds. Usage: bash bench/startup_bench.sh [path/to/qo]
set -euo pipefail
cd "$(dirname "$0")/.."
client=${1:-build/release/src/app/qo}
runs=${RUNS:-11}
[ -x "$client" ] || { echo "no client at $client (build it first)" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'kill "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

times=()
for i in $(seq "$runs"); do
  run="$work/run$i"
  mkdir -p "$run/home" "$run/config" "$run/data" "$run/cache" "$run/xdg"
  chmod 700 "$run/xdg"
  start=$(date +%s%N)
  DISPLAY=$display QT_QPA_PLATFORM=xcb QO_HOME="$run/home" XDG_CONFIG_HOME="$run/config" \
    XDG_DATA_HOME="$run/data" XDG_CACHE_HOME="$run/cache" XDG_RUNTIME_DIR="$run/xdg" \
    QO_BENCH_FIRST_PAINT=1 timeout 30 "$client" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  times+=($(( (end - start) / 1000000 )))
done

sorted=($(printf '%s\n' "${times[@]}" | sort -n))
median=${sorted[$(( ${#sorted[@]} / 2 ))]}
worst=${sorted[$(( ${#sorted[@]} - 1 ))]}
echo "startup: $runs runs, median ${median} ms, worst ${worst} ms (launch to first paint)"
