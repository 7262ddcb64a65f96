#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from a build tree, extracts it into a temporary prefix and starts that
# prefix's usr/bin/qo with a fresh QO_HOME under Xvfb until it signs on to the scripted test server
# and arrives in a room. Needs xvfb-run, dpkg-deb and cpack.
# Usage: scripts/check-package.sh <build dir>   (a Release build for the package one ships)
set -eu
build=$(cd "$1" && pwd)
work=$(mktemp -d)
server_pid=
client_pid=
cleanup() {
    [ -n "$client_pid" ] && kill "$client_pid" 2>/dev/null || true
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

cpack --config "$build/CPackConfig.cmake" -B "$work/deb" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/deb/qo_*_amd64.deb)
dpkg-deb -x "$deb" "$work/prefix"

# A fresh AppDir with a chat name and no network look-ups at start.
mkdir -p "$work/home/.config" "$work/qo" "$work/run"
chmod 700 "$work/run"
printf 'SETRES=ON\r\nUPDATECHECKS OFF\r\nLOADDIRECTORY OFF\r\n' >"$work/qo/Qo.ini"
python3 - "$work/qo/Qochat.cfg" <<'PY'
import sys
rec = bytearray(432)
def put(offset, text):
    rec[offset] = len(text)
    rec[offset + 1:offset + 1 + len(text)] = text
put(0, b"Package Check"); put(82, b"clBlack"); put(123, b"clYellow"); put(164, b"127.0.0.1"); put(293, b"Zi Dirivazuvi.")
open(sys.argv[1], "wb").write(bytes(rec))
PY

"$build/tests/server/qo-test-server" >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 50); do grep -q '^listening on' "$work/server.log" && break; sleep 0.1; done
port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/server.log")
[ -n "$port" ] || { echo "the test server did not start"; cat "$work/server.log"; exit 1; }

HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/home/.config" \
XDG_DATA_HOME="$work/home/.local/share" QO_HOME="$work/qo" \
    timeout 90 xvfb-run -a "$work/prefix/usr/bin/qo" "qoc://127.0.0.1:$port:8090/" >"$work/client.log" 2>&1 &
client_pid=$!
for _ in $(seq 600); do
    if grep -q '^client 1: \[ARRIVEROOM\]' "$work/server.log"; then
        echo "package ok: $(basename "$deb") signs on from its extracted prefix"
        exit 0
    fi
    sleep 0.1
done
echo "the packaged client did not sign on"
cat "$work/client.log"
exit 1
