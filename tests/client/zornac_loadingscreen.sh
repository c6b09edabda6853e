#!/usr/bin/env bash
# The real client in a real X window (Xvfb): the loading screen it shows at
# start-up is grabbed as a PNG and must carry its yellow progress lines, the
# first one ("OpenGL Renderer: ...") 60 pixels below the top.
# Usage: zornac_loadingscreen.sh ZORNAC GRABSCREEN CLOSEWINDOW HOLDOPEN DATADIR OUT.png
set -uo pipefail
zornac=$1 grab=$2 closewindow=$3 holdopen=$4 data=$5 out=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/waits.sh"
cd "$(newdir run)" || exit 1
# The loading screen is up for well under a second, which a busy machine's
# grabs can miss. The start map is held here (the preloaded HOLDOPEN keeps
# its open waiting while the file "hold" is there): the client's loading
# stops at it, with the screen up, until the grabs have what they need (or
# their limit has passed), as it would on a slow disk.
touch hold || exit 1
# Every wait has a limit: the grabs stop after 140 s (a start-up beside a
# heavy load took more than a minute to draw its first line), the client's
# load gets 30 s after the map and 20 s to end after its window is closed,
# and the whole run (Xvfb, the client and the grabs, one process group) is
# killed after 220 s.
timeout -k 5 220 xvfb-run -a -s "-screen 0 640x480x24" bash -c "$(declare -f waitline waituntil waitend)
  LD_PRELOAD=\"$holdopen\" ZORNA_HOLDOPEN=m2.map ZORNA_HOLDWHILE=hold \"$zornac\" & pid=\$!
  # A client that has ended shows nothing more: the grabs stop with it.
  lines() {
    kill -0 \$pid 2>/dev/null || return 0
    timeout 10 \"$grab\" shot.png 50 66 > first; timeout 10 \"$grab\" shot.png 66 480 > rest
    [ \$(cat first) -gt 40 ] && [ \$(cat rest) -gt 200 ]
  }
  waituntil 140 lines
  # The map is let go; the window is closed once the client has read it and
  # gone on, and a load that never finishes fails the run.
  rm -f hold
  waitline debug.out '^finished load:' 30 || touch notloaded
  \"$closewindow\" VUVAVERI || kill \$pid
  waitend \$pid 20"
st=$?
[ $st = 124 ] && echo "the run did not end within its limit"
cp shot.png "$out" 2>/dev/null
first=$(cat first 2>/dev/null) rest=$(cat rest 2>/dev/null)
[ "$first" -eq "$first" ] 2>/dev/null || first=0
[ "$rest" -eq "$rest" ] 2>/dev/null || rest=0
echo "yellow pixels: first line ${first:-none}, below it ${rest:-none}"
[ "${first:-0}" -gt 40 ] || fail "no first progress line on the screen"
[ "${rest:-0}" -gt 200 ] || fail "no further progress lines"
[ -f notloaded ] && fail "the load did not finish within 30 s of the map let go"
finish "zornac loading screen: lines shown (grab in $out)"
