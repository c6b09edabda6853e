#!/usr/bin/env bash
# The real client from a fresh copy of the generated data, as a new player
# starts it: it has sound and music (heard through OpenAL Soft's wave-file
# writer), the intro and the attract demo never clip, Esc ends the intro,
# SIGTERM during the intro ends the program at once with status 0, closing
# the window while it loads ends it cleanly, every time, and in a flight
# joined to a real zornad the pilot's own gun is heard well over the music,
# from straight ahead.
# Usage: zornac_media.sh ZORNAC ZORNAD CLOSEWINDOW SENDKEY DATADIR [DEMOSECONDS]
# Prints the figures it measured ("figure: ...").
#
# Every wait is for what is checked (a log line, the wave file grown by so
# many seconds of sound, a process's end) with a generous limit, so a busy
# machine makes it slower, not wrong. The scenarios run side by side, each
# on its own X display.
set -uo pipefail
zornac=$(realpath "$1") zornad=$(realpath "$2") closewindow=$(realpath "$3") sendkey=$(realpath "$4")
data=$(realpath "$5") demoseconds=${6:-12}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Every program is killed after this many seconds whatever happens, so a
# fault can fail the test but never leave a process behind.
limit=150
# Bytes of one second of the wave writer's output: 44,100 stereo 16-bit frames.
second=176400
source "$(dirname "$0")/waits.sh"
now() { date +%s%N | cut -c1-13; }  # milliseconds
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
wavesize() { stat -c %s "$1/out.wav" 2>/dev/null || echo 0; }
wavereached() { [ "$(wavesize "$1")" -ge "$2" ]; }
# waits up to $3 seconds for $1/out.wav to reach $2 bytes
waitwave() { waituntil "$3" wavereached "$1" "$2"; }
# the sample frame at which byte $2 of the finished wave $1 lies (the header's
# size is what the file holds beyond its samples)
frameat() {
  local header=$(($(stat -c %s "$1") - $(soxi -s "$1") * 4))
  echo $((($2 - header) / 4))
}
# RMS or peak ($4) level in dB of sample frames $2..$3 of a wave
level() { sox "$1" -n trim "$2s" "=$3s" stats 2>&1 | sed -n "s/^$4 lev dB *\([-0-9.inf]*\).*/\1/p" | head -1; }
# left minus right RMS level in dB of sample frames $2..$3 of a stereo wave
balance() {
  sox "$1" -n trim "$2s" "=$3s" stats 2>&1 | awk '/^RMS lev dB/ { printf "%.1f\n", $5 - $6 }'
}
# samples at full scale (counted one by one only when the peak reaches it)
clipped() {
  if sox "$1" -n stats 2>&1 | awk '/^Min level/ { min = $3 } /^Max level/ { max = $3 }
       END { exit !(max >= 32767 / 32768 - 1e-6 || min <= -1 + 1e-6) }'; then
    sox "$1" -t raw -e signed -b 16 - 2>/dev/null | od -An -v -td2 -w2 | awk '$1 >= 32767 || $1 <= -32768 { n++ } END { print n + 0 }'
  else
    echo 0
  fi
}
# The music sits near -35 dB RMS in the mix (under the effects); a second
# below this is silence, not quiet music.
heard=-45
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
# The server $1 has said in its log $2 that it serves, or has ended (its
# port taken).
serving() { grep -q 'Up and happy' "$2" || ! kill -0 $1 2>/dev/null; }
# The client in $1 with the wave writer, more arguments after; sets pid.
startclient() {
  local d=$1
  shift
  (cd "$d" && ALSOFT_CONF="$d/alsoft.conf" ALSOFT_DRIVERS=wave exec timeout -s KILL $limit "$zornac" "$@" 2> "$d/stderr") &
  pid=$!
}

# The generated intro ten times over (600 frames, 42 s): on a busy machine
# too it is still playing when the key or the signal comes.
gzip -dc "$data/intro.mvy" > "$work/intro.raw"
{ head -c 8 "$work/intro.raw"; printf '\x58\x02\x00\x00'; tail -c +13 "$work/intro.raw" | head -c 4
  for i in 1 2 3 4 5 6 7 8 9 10; do tail -c +17 "$work/intro.raw"; done; } | gzip -1 > "$work/longintro.mvy"

# 1. A fresh data directory: sound and music on. The intro plays with its
#    music; SIGTERM during it ends the program at once (well under a second
#    on a quiet machine; the bound holds at many times that), status 0, the
#    audio device closed.
intro() {
  local d=$(newdir intro)
  waveconf "$d"
  cp "$work/longintro.mvy" "$d"/
  INTRO_MOVIE=longintro SDL_VIDEODRIVER=offscreen startclient "$d"
  if ! waitline "$d/debug.out" '^movie longintro playing' $limit; then
    fail "intro: the intro did not start"; kill -KILL $pid; wait $pid; return
  fi
  # The music started with the loading's end, before the film: three seconds
  # of the film's sound are written, then the signal.
  local mark=$(wavesize "$d")
  waitwave "$d" $((mark + 3 * second)) $limit || fail "intro: the sound stopped"
  local t0=$(now); kill -TERM $pid; waitend $pid $limit; local t1=$(now)
  [ "$st" = 0 ] || fail "intro: SIGTERM gave status $st"
  echo "figure: SIGTERM to exit during the intro: $((t1 - t0)) ms"
  [ $((t1 - t0)) -lt 20000 ] || fail "intro: SIGTERM took $((t1 - t0)) ms"
  grep -q '^use_sound\b' "$d/zorna.ini" || fail "intro: the generated zorna.ini has no use_sound"
  grep -q 'sound: mixer open on' "$d/debug.out" || fail "intro: the mixer's open was not logged"
  grep -q 'device not closed' "$d/stderr" && fail "intro: the audio device was left open"
  local from=$(frameat "$d/out.wav" $((mark + second))) to=$(frameat "$d/out.wav" $((mark + 3 * second)))
  local music=$(level "$d/out.wav" $from $to RMS)
  echo "figure: music during the intro: $music dB RMS"
  above "$music" $heard || fail "intro: no music ($music dB)"
  local n=$(clipped "$d/out.wav")
  echo "figure: clipped samples in the intro: $n"
  [ "$n" = 0 ] || fail "intro: $n clipped samples"
}

# 2. Esc ends the intro and the game goes on to the attract demo, whose
#    music plays under its sounds without a clipped sample.
demo() {
  local d=$(newdir demo)
  waveconf "$d"
  cp "$work/longintro.mvy" "$d"/
  startx "$d" || { fail "demo: no X display"; return; }
  INTRO_MOVIE=longintro startclient "$d"
  if ! waitline "$d/debug.out" '^movie longintro playing' $limit; then
    fail "demo: the intro did not start"; kill -KILL $pid; wait $pid; stopx; return
  fi
  local t0=$(now)
  "$sendkey" VUVAVERI Escape || fail "demo: the key did not go out"
  if waitline "$d/debug.out" '^movie longintro ended' $limit; then
    local t1=$(now)
    local shown=$(sed -n 's/^movie longintro ended after \([0-9]*\).*/\1/p' "$d/debug.out")
    echo "figure: Esc to the end of the intro: $((t1 - t0)) ms (${shown:-?} of 600 frames shown)"
    [ $((t1 - t0)) -lt 20000 ] && [ "${shown:-600}" -lt 590 ] || fail "demo: Esc took $((t1 - t0)) ms to end the intro"
  else
    fail "demo: Esc did not end the intro"
  fi
  local mark=0
  if waitline "$d/debug.out" '^loaded demo header:$' $limit; then
    mark=$(wavesize "$d")
    waitwave "$d" $((mark + demoseconds * second)) $limit || fail "demo: the sound stopped"
  else
    fail "demo: the attract demo did not start"
  fi
  local end=$(wavesize "$d")
  kill -TERM $pid
  waitend $pid $limit
  stopx
  [ "$st" = 0 ] || fail "demo: status $st"
  [ $mark -gt 0 ] || return
  local from=$(frameat "$d/out.wav" $mark) to=$(frameat "$d/out.wav" $end)
  sox "$d/out.wav" "$d/demo.wav" trim "${from}s" "=${to}s" 2>/dev/null
  local n=$(clipped "$d/demo.wav")
  echo "figure: clipped samples in $demoseconds s of the attract demo: $n"
  [ "$n" = 0 ] || fail "demo: $n clipped samples"
  local s l
  for ((s = 0; s + 1 < demoseconds; s++)); do
    l=$(level "$d/demo.wav" $((s * 44100)) $(((s + 1) * 44100)) RMS)
    echo "figure: attract demo second $s: $l dB RMS"
    above "$l" $heard || fail "demo: second $s is silent ($l dB)"
  done
}

# 3. The window closed while the client loads, three times: it ends with
#    status 0 every time (closing once destroyed the window under the
#    loading's GL calls).
closing() {
  local run d
  for run in 1 2 3; do
    d=$(newdir close$run)
    startx "$d" || { fail "close $run: no X display"; continue; }
    (cd "$d" && ALSOFT_DRIVERS=null exec timeout -s KILL $limit "$zornac") &
    pid=$!
    "$closewindow" VUVAVERI || { fail "close $run: the window was not found"; kill -KILL $pid; }
    local t0=$(now)
    waitend $pid $limit
    local t1=$(now)
    stopx
    grep -q '^finished load:' "$d/debug.out" && echo "note: close $run came after loading"
    [ "$st" = 0 ] || fail "close $run: status $st"
    echo "figure: close during loading $run: ended after $((t1 - t0)) ms"
  done
}

# 4. A flight joined to a real zornad: the flight's music alone, then the
#    pilot holding his gun (the left button of the default mouse flight).
#    The gun stands at least 6 dB RMS over the flight without it and comes
#    from straight ahead, the music is still heard, nothing clips.
#    The battle's map has turrets, rocks and small spheres: wherever chance
#    puts the pilot, a turret's rounds or his own shells striking a rock or
#    a wall beside him may sound off-centre, as they should. The flight is
#    flown in one empty sphere as wide as a map allows, so what is heard is
#    his gun and the music.
quietmap() {
  printf '%s\n' "quiet flight" "SPHERES 2" "hold.ttx 0 3 1.00 60.0 0" "crossroads.ttx 0 0 1.00 100000.0 0" \
    "ROCKS 0" "TRANSPORTS 0" "POWERUPS 0" "STARTUPS 0" "TURRETS 0"
}
flight() {
  local d=$(newdir flight)
  waveconf "$d"
  quietmap > "$d/m2.map"
  local port="" server try
  for try in 1 2 3 4 5 6 7 8 9 10; do
    port=$((20000 + RANDOM % 40000))
    (cd "$d" && exec timeout -s KILL $limit "$zornad" -port $port -nometa > "$d/zornad.log" 2>&1) &
    server=$!
    waituntil 60 serving $server "$d/zornad.log"
    grep -q 'Up and happy' "$d/zornad.log" && break
    kill -KILL $server 2>/dev/null; wait $server; port=""
  done
  [ -n "$port" ] || { fail "flight: zornad did not start"; return; }
  startx "$d" || { fail "flight: no X display"; kill -TERM $server; wait $server; return; }
  INTRO_MOVIE=none startclient "$d" -connect 127.0.0.1 -port $port
  local quiet=0 gun=0 end=0
  if waitline "$d/debug.out" '^receiving names$' $limit; then
    # The flight's track fades in over its first second: the flight without
    # the gun is heard from two seconds after the join, for three seconds.
    local joined=$(wavesize "$d")
    quiet=$((joined + 2 * second))
    waitwave "$d" $((quiet + 3 * second)) $limit || fail "flight: the sound stopped"
    coproc hold { "$sendkey" VUVAVERI Pointer_Button1 hold; }
    if waitline "$d/debug.out" '^setting button 0/2$' $limit; then
      gun=$(wavesize "$d")
      waitwave "$d" $((gun + 3 * second)) $limit || fail "flight: the sound stopped"
      end=$(wavesize "$d")
    else
      fail "flight: the button did not reach the client"
    fi
    local holdpid=$hold_PID release=${hold[1]}
    exec {release}>&-
    wait $holdpid || fail "flight: the button did not go out"
  else
    fail "flight: the client did not join"
  fi
  kill -TERM $pid
  waitend $pid $limit
  stopx
  kill -TERM $server; wait $server
  [ "$st" = 0 ] || fail "flight: status $st"
  [ $end -gt 0 ] || return
  local w="$d/out.wav"
  local flightrms=$(level "$w" $(frameat "$w" $quiet) $(frameat "$w" $((quiet + 3 * second))) RMS)
  local flightpeak=$(level "$w" $(frameat "$w" $quiet) $(frameat "$w" $((quiet + 3 * second))) Pk)
  local gunrms=$(level "$w" $(frameat "$w" $gun) $(frameat "$w" $end) RMS)
  local gunpeak=$(level "$w" $(frameat "$w" $gun) $(frameat "$w" $end) Pk)
  echo "figure: flight without firing: $flightrms dB RMS, peak $flightpeak dB"
  echo "figure: flight with the gun held: $gunrms dB RMS, peak $gunpeak dB"
  above "$flightrms" $heard || fail "flight: no music ($flightrms dB)"
  above "$gunrms" "$(awk -v l="$flightrms" 'BEGIN { print l + 6 }')" ||
    fail "flight: the gun ($gunrms dB) is not 6 dB over the flight ($flightrms dB)"
  # His own gun sounds from his cockpit, straight ahead: the two channels
  # within 1 dB over the whole hold and in each of its seconds.
  local from=$(frameat "$w" $gun) to=$(frameat "$w" $end) b s
  b=$(balance "$w" $from $to)
  echo "figure: the held gun, left over right: $b dB"
  awk -v b="$b" 'BEGIN { exit !(b < 1 && b > -1) }' || fail "flight: the gun is $b dB louder on the left than the right"
  for ((s = from; s + 44100 <= to; s += 44100)); do
    b=$(balance "$w" $s $((s + 44100)))
    echo "figure: the held gun, second $(((s - from) / 44100)), left over right: $b dB"
    awk -v b="$b" 'BEGIN { exit !(b < 1 && b > -1) }' ||
      fail "flight: in second $(((s - from) / 44100)) the gun is $b dB louder on the left than the right"
  done
  local n=$(clipped "$w")
  echo "figure: clipped samples in the flight: $n"
  [ "$n" = 0 ] || fail "flight: $n clipped samples"
}

# ZORNA_SCENARIOS names the scenarios to run (all of them when unset).
scenarios=(${ZORNA_SCENARIOS:-intro demo closing flight})
for s in "${scenarios[@]}"; do
  case $s in intro | demo | closing | flight) ;; *) echo "unknown scenario $s"; exit 2 ;; esac
  "$s" > "$work/$s.log" 2>&1 &
done
wait
for s in "${scenarios[@]}"; do cat "$work/$s.log"; done
finish "zornac media: all passed"
