#!/usr/bin/env bash
# Runs a Windows program through the Wine runner on a display of its own: an
# Xvfb started here, and a prefix made for display mode. Ends both after it.
#
#   with_display.sh RUNNER PREFIX PROGRAM [ARGUMENT...]
set -euo pipefail
runner=$1 prefix=$2
shift 2

command -v Xvfb >/dev/null || { echo "with_display: Xvfb is not installed" >&2; exit 125; }
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r number <"$fifo"
rm -f "$fifo"
cleanup() {
    # The prefix's server and desktop hold this display: they go with it.
    WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
CARDWELL_WINE_DISPLAY=:$number "$runner" --prefix "$prefix" "$@"
