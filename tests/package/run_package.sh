#!/bin/bash
# The Debian package as an administrator meets it: built by CPack, checked by
# lintian (no errors), unpacked with dpkg-deb and started from there on a fresh
# SQLite file until its first paint. The pictures come from the package too.
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$build"
rm -f wexo_*_amd64.deb
cpack -G DEB -B "$work/cpack" > "$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
deb="$(ls "$work"/cpack/wexo_*_amd64.deb)"
lintian --fail-on error "$deb"
grep -qx '/etc/xdg/wexo/wexo.conf' <(dpkg-deb -I "$deb" conffiles)
dpkg-deb -x "$deb" "$work/root"
test -f "$work/root/usr/share/wexo/pictures/$(ls "$work/root/usr/share/wexo/pictures" | head -1)"
cd "$work"  # not the pictures' folder: the program finds them beside itself
export QT_QPA_PLATFORM=offscreen WEXO_DIALOGS=auto WEXO_TERMINAL_ID=PAKET
export WEXO_DATABASE="$work/neu.sqlite" WEXO_ERROR_LOG="$work/errors.log"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CONFIG_DIRS="$work/root/etc/xdg"
export WEXO_QUIT_AFTER_PAINT=1 WEXO_PAINTED_FILE="$work/painted"
timeout 60 "$work/root/usr/bin/wexo"
test -s "$work/painted"
test -s "$work/neu.sqlite"
if [ -s "$work/errors.log" ]; then cat "$work/errors.log"; exit 1; fi
"$work/root/usr/bin/wexo" --version | grep -q '^wexo (Artikelverwaltung)'
echo "Paket $(basename "$deb"): lintian ohne Fehler, entpackt gestartet."
