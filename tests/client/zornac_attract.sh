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
source "$(dirname "$0")/waits.sh"
# Frames of the demo shown before the runs look.
wantframes=20
stopclient() { kill -TERM "$1" 2>/dev/null; waitend "$1" 10; }

# 1. The generated DEMO1 plays: script, header, pilots, and frames run.
whole() {
local d pid
d=$(newdir whole)
(cd "$d" && export SDL_VIDEODRIVER=offscreen LD_PRELOAD="$swapcount" ZORNA_SWAPCOUNT=swaps && exec "$zornac") &
pid=$!
waitline "$d/debug.out" '^loaded demo header:$' 100 || fail "whole: the attract demo did not start"
frameswait "$d" $wantframes 100 || fail "whole: the demo did not show $wantframes frames within 100 s"
kill -0 $pid 2>/dev/null || fail "whole: the client ended while the demo played"
stopclient $pid
grep -q '^demonum=1$' "$d/debug.out" || fail "whole: no demonum line"
grep -q '^opened script file DEMO1.SCR$' "$d/debug.out" || fail "whole: the script was not opened"
grep -q 'worldname=m2.map$' "$d/debug.out" || fail "whole: the header did not name m2.map"
[ "$(grep -c '^ID=[0-9]* name=' "$d/debug.out")" -ge 10 ] || fail "whole: the recorded pilots were not rebuilt"
grep -q '^demo: .*, not played$' "$d/debug.out" && fail "whole: the recording was refused"
}

# 2. DEMO1 cut inside a record: the playback ends and the loop starts it
#    again, more than once, without the client ending; the log tells the
#    cut after the header it read.
cut() {
local d pid
d=$(newdir cut)
# The stream itself cut, as a broken download or a killed recorder leaves it.
head -c $(( $(stat -c %s "$data/DEMO1.DGZ") * 2 / 3 )) "$data/DEMO1.DGZ" > "$d/DEMO1.DGZ"
(cd "$d" && SDL_VIDEODRIVER=offscreen exec "$zornac") &
pid=$!
waitline "$d/debug.out" '^loaded demo header:$' 150 3 || fail "cut: the attract demo did not loop ($(grep -c '^loaded demo header:$' "$d/debug.out") starts)"
kill -0 $pid 2>/dev/null || fail "cut: the client ended while the demo looped"
stopclient $pid
grep -q 'has no records: the loop ends' "$d/debug.out" && fail "cut: the loop gave up"
# The cut is told only once a header block has been read whole.
awk '/^loaded demo header:$/ { h = 1 } /^demo: DEMO1.DGZ was cut short, its whole records play$/ { c = 1; if (!h) early = 1 }
     END { exit !(c && !early) }' "$d/debug.out" || fail "cut: the cut was not told after the header"
}

# 3. Under X: the screen while the demo plays, grabbed until it shows a
#    scene (the first frames may still be the demo's white flash).
x11() {
local d colours st
d=$(newdir x11)
(cd "$d" && xvfb-run -a -s "-screen 0 640x480x24" bash -c "$(declare -f frameswait waituntil waitend)
  LD_PRELOAD=\"$swapcount\" ZORNA_SWAPCOUNT=swaps \"$zornac\" & pid=\$!
  frameswait . $wantframes 90 || touch noframes
  scene() { \"$grab\" shot.png colours > colours && [ \"\$(cat colours)\" -gt 50 ] 2>/dev/null; }
  waituntil 60 scene
  \"$closewindow\" VUVAVERI || kill \$pid
  waitend \$pid 20" >/dev/null 2>&1) &
waitend $! 200
[ "$st" = 124 ] && fail "x11: the run did not finish"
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
finish "zornac attract demo: plays, loops, grabbed in $out"
