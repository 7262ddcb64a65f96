#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from this build tree into a temporary folder and checks what it holds:
# the program, its three modules, the two relative links, the menu entry, the notices, the dependencies, and nothing
# of the tests or the build tree.
# Usage: deb_package_check.sh <build dir> <source dir> [build type]
# Only a Release tree maps the build paths away; a sanitizer build keeps them in its metadata.
set -eu
build=$1
source=$2
type=${3:-}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; exit 1; }
deb="$out/qo_$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")_amd64.deb"
[ -f "$deb" ] || { echo "no package $deb"; ls "$out"; exit 1; }

fail() { echo "FAIL: $*"; exit 1; }
contents=$(dpkg-deb -c "$deb")
info=$(dpkg-deb -I "$deb")
echo "$contents" | grep -q ' \./usr/lib/qo/qo$' || fail "no /usr/lib/qo/qo"
for module in qo-media.so qo-speech.so qo-web.so; do
    echo "$contents" | grep -q " \./usr/lib/qo/$module\$" || fail "no /usr/lib/qo/$module"
done
echo "$contents" | grep -q ' \./usr/bin/qo -> \.\./lib/qo/qo$' || fail "no relative link /usr/bin/qo"
echo "$contents" | grep -q ' \./usr/bin/setupqo -> \.\./lib/qo/qo$' || fail "no relative link /usr/bin/setupqo"
echo "$contents" | grep -q ' \./usr/share/applications/qo-setup\.desktop$' || fail "no menu entry"
echo "$contents" | grep -q ' \./usr/share/doc/qo/copyright$' || fail "no copyright file"
if echo "$contents" | grep -Eq 'test|bench'; then fail "test or bench files inside"; fi
[ "$(echo "$contents" | grep -vc '/$')" -eq 8 ] || fail "unexpected files: $contents"
for dep in fluid-soundfont-gm fonts-liberation2 xdg-utils libqt6core6 libc6; do
    echo "$info" | grep '^ Depends:' | grep -q "$dep" || fail "Depends lacks $dep"
done

dpkg-deb -x "$deb" "$out/root"
entry="$out/root/usr/share/applications/qo-setup.desktop"
grep -qx 'Name=Qo Setup' "$entry" || fail "menu entry name"
grep -qx 'Exec=setupqo' "$entry" || fail "menu entry command"
cmp -s "$out/root/usr/share/doc/qo/copyright" "$source/packaging/copyright" || fail "copyright differs"
if [ "$type" = Release ] && strings "$out/root/usr/lib/qo/qo" | grep -qF "$build"; then
    fail "build paths inside the program"
fi
readelf -d "$out/root/usr/lib/qo/qo" | grep -Eiq 'rpath|runpath' && fail "run path inside the program"
# The heavy Qt modules are the modules' alone: the program opens them on first use.
if readelf -d "$out/root/usr/lib/qo/qo" | grep -Eq 'Qt6(WebEngine|Multimedia|TextToSpeech)|fluidsynth'; then
    fail "the program links what its modules open"
fi
for module in qo-media.so qo-speech.so qo-web.so; do
    readelf -d "$out/root/usr/lib/qo/$module" | grep -Eiq 'rpath|runpath' && fail "run path inside $module"
done
echo "package ok: $deb"
