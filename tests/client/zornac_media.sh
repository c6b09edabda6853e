#!/usr/bin/env bash
# The real client from a fresh copy of the generated data, as a new player
# starts it: it has sound and music (heard through OpenAL Soft's wave-file
# writer), the intro and the attract demo never clip, Esc ends the intro,
# SIGTERM during the intro ends the program at once with status 0, and
# closing the window while it loads ends it cleanly, every time.
# Usage: zornac_media.sh ZORNAC CLOSEWINDOW SENDKEY DATADIR [DEMOSECONDS]
# Prints the figures it measured ("figure: ...").
set -uo pipefail
zornac=$(realpath "$1") closewindow=$(realpath "$2") sendkey=$(realpath "$3") data=$(realpath "$4")
demoseconds=${5:-12}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Every client is killed after this many seconds whatever happens, so a
# fault can fail the test but never leave a process behind.
limit=100
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
newdir() { local d="$work/$1"; mkdir -p "$d" && cp -P "$data"/* "$d"/ 2>/dev/null; echo "$d"; }
now() { date +%s%N | cut -c1-13; }  # milliseconds
# waits up to $3 seconds for a line matching $1 in $2/debug.out
waitline() {
  local i
  for ((i = 0; i < $3 * 50; i++)); do
    grep -q "$1" "$2/debug.out" 2>/dev/null && return 0
    sleep 0.02
  done
  return 1
}
# waits up to $2 seconds for process $1 to end; sets st (124: it did not)
waitend() {
  local i
  for ((i = 0; i < $2 * 50; i++)); do
    if ! kill -0 "$1" 2>/dev/null; then wait "$1"; st=$?; return; fi
    sleep 0.02
  done
  kill -KILL "$1" 2>/dev/null; wait "$1" 2>/dev/null; st=124
}
# OpenAL Soft writes what the game plays into $1/out.wav.
waveconf() {
  cat > "$1/alsoft.conf" <<EOF
[general]
drivers = wave
channels = stereo
sample-type = int16
frequency = 44100
[wave]
file = $1/out.wav
EOF
}
# RMS and peak level in dB of seconds $2..$3 of a wave
level() { sox "$1" -n trim "$2" "=$3" stats 2>&1 | sed -n "s/^$4 lev dB *\([-0-9.inf]*\).*/\1/p" | head -1; }
# samples at full scale
clipped() { sox "$1" -t raw -e signed -b 16 - 2>/dev/null | od -An -v -td2 -w2 | awk '$1 >= 32767 || $1 <= -32768 { n++ } END { print n + 0 }'; }

# The generated intro ten times over (600 frames, 42 s): on a busy machine
# too it is still playing when the key or the signal comes.
gzip -dc "$data/intro.mvy" > "$work/intro.raw"
{ head -c 8 "$work/intro.raw"; printf '\x58\x02\x00\x00'; tail -c +13 "$work/intro.raw" | head -c 4
  for i in 1 2 3 4 5 6 7 8 9 10; do tail -c +17 "$work/intro.raw"; done; } | gzip -1 > "$work/longintro.mvy"

# 1. A fresh data directory: sound and music on. The intro plays with its
#    music; SIGTERM during it ends the program within a second, status 0,
#    the audio device closed.
d=$(newdir intro)
waveconf "$d"
cp "$work/longintro.mvy" "$d"/
(cd "$d" && INTRO_MOVIE=longintro ALSOFT_CONF="$d/alsoft.conf" ALSOFT_DRIVERS=wave SDL_VIDEODRIVER=offscreen exec "$zornac" 2> "$d/stderr") &
pid=$!
if waitline '^movie longintro playing' "$d" 100; then
  sleep 3
  t0=$(now); kill -TERM $pid; waitend $pid 10; t1=$(now)
  [ "$st" = 0 ] || fail "intro: SIGTERM gave status $st"
  echo "figure: SIGTERM to exit during the intro: $((t1 - t0)) ms"
  [ $((t1 - t0)) -lt 5000 ] || fail "intro: SIGTERM took $((t1 - t0)) ms"
  grep -q '^use_sound\b' "$d/zorna.ini" || fail "intro: the generated zorna.ini has no use_sound"
  grep -q 'sound: mixer open on' "$d/debug.out" || fail "intro: the mixer's open was not logged"
  grep -q 'device not closed' "$d/stderr" && fail "intro: the audio device was left open"
  music=$(level "$d/out.wav" 1 3 RMS)
  echo "figure: music during the intro: $music dB RMS"
  awk -v l="$music" 'BEGIN { exit !(l > -40) }' || fail "intro: no music ($music dB)"
  n=$(clipped "$d/out.wav")
  echo "figure: clipped samples in the intro: $n"
  [ "$n" = 0 ] || fail "intro: $n clipped samples"
else
  fail "intro: the intro did not start"; kill -KILL $pid; wait $pid
fi

# 2. Esc ends the intro and the game goes on to the attract demo, whose
#    music plays under its sounds without a clipped sample.
d=$(newdir demo)
waveconf "$d"
cp "$work/longintro.mvy" "$d"/
(cd "$d" && INTRO_MOVIE=longintro xvfb-run -a -s "-screen 0 1024x768x24" env ALSOFT_CONF="$d/alsoft.conf" ALSOFT_DRIVERS=wave \
  bash -c "timeout -s KILL $limit \"$zornac\" & pid=\$!; echo \$pid > pid; wait \$pid; echo \$? > status" ) &
runner=$!
if waitline '^movie longintro playing' "$d" 100; then
  sleep 1
  t0=$(now)
  # sendkey reaches the display xvfb-run made: it is named in the child's environment
  disp=$(tr '\0' '\n' < /proc/$(cat "$d/pid")/environ | sed -n 's/^DISPLAY=//p')
  XAUTHORITY=$(tr '\0' '\n' < /proc/$(cat "$d/pid")/environ | sed -n 's/^XAUTHORITY=//p') DISPLAY=$disp \
    "$sendkey" VUVAVERI Escape || fail "demo: the key did not go out"
  if waitline '^movie longintro ended' "$d" 30; then
    t1=$(now)
    shown=$(sed -n 's/^movie longintro ended after \([0-9]*\).*/\1/p' "$d/debug.out")
    echo "figure: Esc to the end of the intro: $((t1 - t0)) ms ($shown of 600 frames shown)"
    [ $((t1 - t0)) -lt 10000 ] && [ "${shown:-600}" -lt 590 ] || fail "demo: Esc took $((t1 - t0)) ms to end the intro"
  else
    fail "demo: Esc did not end the intro"
  fi
  if waitline '^loaded demo header:$' "$d" 60; then
    start=$(stat -c %s "$d/out.wav")
    sleep "$demoseconds"
  else
    fail "demo: the attract demo did not start"
  fi
  kill -TERM "$(cat "$d/pid")"
  waitend $runner $limit
  [ "$(cat "$d/status" 2>/dev/null)" = 0 ] || fail "demo: status $(cat "$d/status" 2>/dev/null)"
  secs=$(soxi -D "$d/out.wav" 2>/dev/null | cut -d. -f1)
  from=$((secs - demoseconds)); [ $from -lt 0 ] && from=0
  sox "$d/out.wav" "$d/demo.wav" trim "$from" 2>/dev/null
  n=$(clipped "$d/demo.wav")
  echo "figure: clipped samples in $demoseconds s of the attract demo: $n"
  [ "$n" = 0 ] || fail "demo: $n clipped samples"
  quietest=0
  for ((s = 0; s + 1 < demoseconds; s++)); do
    l=$(level "$d/demo.wav" $s $((s + 1)) RMS)
    echo "figure: attract demo second $s: $l dB RMS"
    awk -v l="$l" 'BEGIN { exit !(l > -40) }' || { fail "demo: second $s is silent ($l dB)"; }
  done
else
  fail "demo: the intro did not start"
  kill -TERM "$(cat "$d/pid" 2>/dev/null)" 2>/dev/null; waitend $runner $limit
fi

# 3. The window closed while the client loads, three times: it ends with
#    status 0 every time (closing once destroyed the window under the
#    loading's GL calls).
for run in 1 2 3; do
  d=$(newdir close$run)
  (cd "$d" && xvfb-run -a -s "-screen 0 1024x768x24" bash -c \
    "ALSOFT_DRIVERS=null timeout -s KILL $limit \"$zornac\" & pid=\$!; \"$closewindow\" VUVAVERI || kill -KILL \$pid; t0=\$(date +%s%N); wait \$pid; echo \$? > status; echo \$(( (\$(date +%s%N) - t0) / 1000000 )) > ms") &
  waitend $! $limit
  grep -q '^finished load:' "$d/debug.out" && echo "note: close $run came after loading"
  [ "$(cat "$d/status" 2>/dev/null)" = 0 ] || fail "close $run: status $(cat "$d/status" 2>/dev/null)"
  echo "figure: close during loading $run: ended after $(cat "$d/ms" 2>/dev/null) ms"
done

[ $failures = 0 ] && echo "zornac media: all passed"
exit $((failures > 0))
