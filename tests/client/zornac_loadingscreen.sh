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
# Every wait has a limit: the grabs stop after a minute, the client gets 20 s
# to end after its window is closed, and the whole run (Xvfb, the client and
# the grabs, one process group) is killed after three minutes.
timeout -k 5 180 xvfb-run -a -s "-screen 0 640x480x24" bash -c "
  \"$zornac\" & pid=\$!
  # The intro movie replaces the loading screen once loading ends: grab
  # until a grab shows the lines (or give up after a while).
  end=\$((SECONDS + 60))
  for i in \$(seq 300); do
    [ \$SECONDS -lt \$end ] || break
    timeout 10 \"$grab\" shot.png 50 66 > first; timeout 10 \"$grab\" shot.png 66 480 > rest
    [ \$(cat first) -gt 40 ] && [ \$(cat rest) -gt 200 ] && break
    kill -0 \$pid 2>/dev/null || break
    sleep 0.05
  done
  \"$closewindow\" VUVAVERI || kill \$pid
  for i in \$(seq 200); do kill -0 \$pid 2>/dev/null || break; sleep 0.1; done
  kill -KILL \$pid 2>/dev/null
  wait \$pid"
st=$?
[ $st = 124 ] && echo "the run did not end within its limit"
cp shot.png "$out" 2>/dev/null
first=$(cat first 2>/dev/null) rest=$(cat rest 2>/dev/null)
[ "$first" -eq "$first" ] 2>/dev/null || first=0
[ "$rest" -eq "$rest" ] 2>/dev/null || rest=0
echo "yellow pixels: first line ${first:-none}, below it ${rest:-none}"
[ "${first:-0}" -gt 40 ] || { echo "FAIL: no first progress line on the screen"; exit 1; }
[ "${rest:-0}" -gt 200 ] || { echo "FAIL: no further progress lines"; exit 1; }
echo "zornac loading screen: lines shown (grab in $out)"
