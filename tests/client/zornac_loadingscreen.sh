#!/usr/bin/env bash
# The real client in a real X window (Xvfb): the loading screen it shows at
# start-up is grabbed as a PNG and must carry its yellow progress lines, the
# first one ("OpenGL Renderer: ...") 60 pixels below the top.
# Usage: zornac_loadingscreen.sh ZORNAC GRABSCREEN CLOSEWINDOW DATADIR OUT.png
set -uo pipefail
zornac=$1 grab=$2 closewindow=$3 data=$4 out=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -P "$data"/* "$work"/ 2>/dev/null
cd "$work" || exit 1
xvfb-run -a -s "-screen 0 640x480x24" bash -c "
  \"$zornac\" & pid=\$!
  for i in \$(seq 100); do grep -q '^finished load:' debug.out 2>/dev/null && break; sleep 0.1; done
  sleep 0.3
  \"$grab\" shot.png 50 66 > first; \"$grab\" shot.png 66 480 > rest
  \"$closewindow\" VUVAVERI || kill \$pid
  wait \$pid"
cp shot.png "$out" 2>/dev/null
first=$(cat first 2>/dev/null) rest=$(cat rest 2>/dev/null)
echo "yellow pixels: first line ${first:-none}, below it ${rest:-none}"
[ "${first:-0}" -gt 40 ] || { echo "FAIL: no first progress line on the screen"; exit 1; }
[ "${rest:-0}" -gt 200 ] || { echo "FAIL: no further progress lines"; exit 1; }
echo "zornac loading screen: lines shown (grab in $out)"
