#!/usr/bin/env bash
# The real client started without a server plays the attract demo DEMO1 and
# loops it. Under SDL's offscreen driver the log must show the script and
# the recording opened and the world rebuilt from it; a copy of DEMO1 cut
# short (inside a record, as a broken download would be) must end and start
# again while the client runs. Under Xvfb the screen is grabbed while the
# demo plays: a person looks at the picture, the script checks it is a
# scene, not one flat colour. Each wait is for what its check reads (log
# lines, frames shown, the picture), with a generous limit.
# Usage: zornac_attract.sh ZORNAC GRABSCREEN CLOSEWINDOW SWAPCOUNT DATADIR OUT.png
set -uo pipefail
zornac=$1 grab=$2 closewindow=$3 swapcount=$4 data=$5 out=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export INTRO_MOVIE=none
# The three runs go side by side: failures are lines of one file.
fail() { echo "FAIL: $*" >> "$work/failures"; }
newdir() { local d="$work/$1"; mkdir -p "$d" && cp -P "$data"/* "$d"/ 2>/dev/null; rm -f "$d/debug.out"; echo "$d"; }
# waits up to $3 seconds for $2 lines matching $1 in debug.out of $4
waitlines() {
  local i
  for ((i = 0; i < $3 * 10; i++)); do
    [ "$(grep -c "$1" "$4/debug.out" 2>/dev/null)" -ge "$2" ] && return 0
    sleep 0.1
  done
  return 1
}
source "$(dirname "$0")/waits.sh"
# Frames of the demo shown before the runs look.
wantframes=20
stopclient() { kill -TERM "$1" 2>/dev/null; for i in $(seq 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done; kill -KILL "$1" 2>/dev/null; wait "$1" 2>/dev/null; }

# 1. The generated DEMO1 plays: script, header, pilots, and frames run.
whole() {
local d pid
d=$(newdir whole)
(cd "$d" && export SDL_VIDEODRIVER=offscreen LD_PRELOAD="$swapcount" ZORNA_SWAPCOUNT=swaps && exec "$zornac") &
pid=$!
waitlines '^loaded demo header:$' 1 100 "$d" || fail "whole: the attract demo did not start"
frameswait "$d" $wantframes 100 || fail "whole: the demo did not show $wantframes frames within 100 s"
kill -0 $pid 2>/dev/null || fail "whole: the client ended while the demo played"
stopclient $pid
grep -q '^demonum=1$' "$d/debug.out" || fail "whole: no demonum line"
grep -q '^opened script file DEMO1.SCR$' "$d/debug.out" || fail "whole: the script was not opened"
grep -q 'worldname=m2.map$' "$d/debug.out" || fail "whole: the header did not name m2.map"
[ "$(grep -c '^ID=[0-9]* name=' "$d/debug.out")" -ge 10 ] || fail "whole: the recorded pilots were not rebuilt"
grep -q '^demo header refused$' "$d/debug.out" && fail "whole: the header was refused"
}

# 2. DEMO1 cut inside a record: the playback ends and the loop starts it
#    again, more than once, without the client ending.
cut() {
local d pid
d=$(newdir cut)
gzip -dc "$data/DEMO1.DGZ" | head -c 300001 | gzip > "$d/DEMO1.DGZ"
(cd "$d" && SDL_VIDEODRIVER=offscreen exec "$zornac") &
pid=$!
waitlines '^loaded demo header:$' 3 150 "$d" || fail "cut: the attract demo did not loop ($(grep -c '^loaded demo header:$' "$d/debug.out") starts)"
kill -0 $pid 2>/dev/null || fail "cut: the client ended while the demo looped"
stopclient $pid
grep -q 'has no records: the loop ends' "$d/debug.out" && fail "cut: the loop gave up"
}

# 3. Under X: the screen while the demo plays, grabbed until it shows a
#    scene (the first frames may still be the demo's white flash).
x11() {
local d runner colours
d=$(newdir x11)
(cd "$d" && xvfb-run -a -s "-screen 0 640x480x24" bash -c "$(declare -f frameswait)
  LD_PRELOAD=\"$swapcount\" ZORNA_SWAPCOUNT=swaps \"$zornac\" & pid=\$!
  frameswait . $wantframes 90 || touch noframes
  for i in \$(seq 200); do
    \"$grab\" shot.png colours > colours
    [ \"\$(cat colours)\" -gt 50 ] 2>/dev/null && break
    sleep 0.2
  done
  \"$closewindow\" VUVAVERI || kill \$pid
  for i in \$(seq 200); do kill -0 \$pid 2>/dev/null || break; sleep 0.1; done
  kill -KILL \$pid 2>/dev/null
  wait \$pid" >/dev/null 2>&1) &
runner=$!
for i in $(seq 2000); do kill -0 $runner 2>/dev/null || break; sleep 0.1; done
kill -0 $runner 2>/dev/null && { kill -KILL $runner; fail "x11: the run did not finish"; }
[ -f "$d/noframes" ] && fail "x11: the demo did not show $wantframes frames within 90 s"
if [ -f "$d/shot.png" ]; then
  mkdir -p "$(dirname "$out")" && cp "$d/shot.png" "$out"
  colours=$(cat "$d/colours" 2>/dev/null)
  [ "${colours:-0}" -gt 50 ] || fail "x11: the screen is nearly one colour ($colours colours)"
else
  fail "x11: no grab"
fi
}

whole & a=$!
cut & b=$!
x11 & c=$!
wait $a $b $c
failures=$(grep -c . "$work/failures" 2>/dev/null)
if [ "${failures:-0}" -ne 0 ]; then cat "$work/failures"; echo "$failures failed"; exit 1; fi
echo "zornac attract demo: plays, loops, grabbed in $out"
