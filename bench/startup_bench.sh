#!/usr/bin/env bash
# Start-up time and memory of the client beside a bare Qt Widgets window (bench/reference).
# Runs the client and the reference RUNS times each (default 11), interleaved (client, reference,
# client, ...), under Xvfb, each client run with an empty AppDir and fresh XDG folders;
# QO_BENCH_FIRST_PAINT makes the client end at its first paint, the reference ends at its own, and
# both print their resident memory then. Prints, for launch-to-first-paint time and for resident
# memory, the client's and the reference's medians and the median and minimum of the per-pair
# ratio; with no reference built, the client's figures alone.
# Usage: bash bench/startup_bench.sh [path/to/qo [path/to/qo_bare_window]]
set -euo pipefail
cd "$(dirname "$0")/.."
client=${1:-build/release/src/app/qo}
reference=${2:-$(dirname "$client")/../../bench/qo_bare_window}
runs=${RUNS:-11}
[ -x "$client" ] || { echo "no client at $client (build it first)" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 1; }
[ -x "$reference" ] || reference=

work=$(mktemp -d)
trap 'kill "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

# One run of "$@" in fresh folders: prints "<ms> <rss kB>" (rss -1 when the program printed none).
run_once() {
  local run
  run=$(mktemp -d "$work/run.XXXX")
  mkdir -p "$run/home" "$run/config" "$run/data" "$run/cache" "$run/xdg"
  chmod 700 "$run/xdg"
  local start end out
  start=$(date +%s%N)
  out=$(DISPLAY=$display QT_QPA_PLATFORM=xcb QO_HOME="$run/home" XDG_CONFIG_HOME="$run/config" \
    XDG_DATA_HOME="$run/data" XDG_CACHE_HOME="$run/cache" XDG_RUNTIME_DIR="$run/xdg" \
    QO_BENCH_FIRST_PAINT=1 timeout 30 "$@" 2>/dev/null || true)
  end=$(date +%s%N)
  local rss
  rss=$(printf '%s\n' "$out" | sed -n 's/^first paint rss_kb=\([0-9]*\)$/\1/p' | head -1)
  echo "$(( (end - start) / 1000000 )) ${rss:--1}"
}

median() { printf '%s\n' "$@" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
minimum() { printf '%s\n' "$@" | sort -g | head -1; }

ms=() kb=() ref_ms=() ref_kb=() time_ratio=() rss_ratio=()
for _ in $(seq "$runs"); do
  read -r t r < <(run_once "$client")
  ms+=("$t") kb+=("$r")
  if [ -n "$reference" ]; then
    read -r rt rr < <(run_once "$reference")
    ref_ms+=("$rt") ref_kb+=("$rr")
    time_ratio+=("$(awk -v a="$t" -v b="$rt" 'BEGIN { printf "%.2f", a / b }')")
    rss_ratio+=("$(awk -v a="$r" -v b="$rr" 'BEGIN { printf "%.2f", a / b }')")
  fi
done

mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
if [ -n "$reference" ]; then
  echo "startup: $runs runs each, first paint: client median $(median "${ms[@]}") ms, bare window" \
       "median $(median "${ref_ms[@]}") ms, ratio median $(median "${time_ratio[@]}") min $(minimum "${time_ratio[@]}")"
  echo "startup: resident at first paint: client median $(mb "$(median "${kb[@]}")") MB, bare window" \
       "median $(mb "$(median "${ref_kb[@]}")") MB, ratio median $(median "${rss_ratio[@]}") min $(minimum "${rss_ratio[@]}")"
else
  echo "startup: $runs runs, first paint: client median $(median "${ms[@]}") ms, worst" \
       "$(printf '%s\n' "${ms[@]}" | sort -n | tail -1) ms (no bare window reference built)"
  echo "startup: resident at first paint: client median $(mb "$(median "${kb[@]}")") MB"
fi
