#!/usr/bin/env bash
# The real client program: started under X (Xvfb) and under SDL's offscreen
# driver, closed the way a player closes it, and its -help and fatal paths.
# Checks that can share a start share it, and the scenarios run side by
# side, each in its own directory, each wait with its own limit.
# Every wait is for what its check reads (a log line, frames shown, a box on
# the screen), with a generous limit, so a busy machine only makes it slower.
# Usage: zornac_smoke.sh ZORNAC CLOSEWINDOW SWAPCOUNT DATADIR
set -uo pipefail
zornac=$1 closewindow=$2 swapcount=$3 data=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The intro movie plays for seconds after loading; these runs count frames
# of the loop, so they name a movie that does not exist and skip it.
export INTRO_MOVIE=none
source "$(dirname "$0")/waits.sh"

frames() { sed -n 's/^frames run=//p' "$1/debug.out" | tail -1; }

# The client runs with the swap counter preloaded.
counting="LD_PRELOAD=\"$swapcount\" ZORNA_SWAPCOUNT=swaps"
# Frames the runs wait for before they close the client; they check that
# more than 10 ran.
wantframes=20

# 1. X11, full screen at a size the display offers: the window is closed by
#    a WM_DELETE_WINDOW message; the client ends through its shutdown
#    routine, which logs and saves "default.cfg".
x11() {
  local d; d=$(newdir x11)
  printf 'fullscreen\nwindow_resolution 1024 768\n' > "$d/zorna.ini"
  (cd "$d" && xvfb-run -a -s "-screen 0 1024x768x24" bash -c "$(declare -f frameswait)
    LOGNAME=averylongloginname $counting \"$zornac\" -shipnum 2 & pid=\$!
    frameswait . $wantframes 100 || touch noframes
    \"$closewindow\" VUVAVERI || { echo noclass > noclass; kill \$pid; }
    wait \$pid; echo status=\$? > status") &
  waitend $! 150
  [ -f "$d/noframes" ] && fail "x11: the frame loop did not show $wantframes frames within 100 s"
  [ -f "$d/noclass" ] && fail "x11: no window of class VUVAVERI"
  grep -q '^status=0$' "$d/status" 2>/dev/null || fail "x11: zornac did not end with status 0 ($(cat "$d/status" 2>/dev/null), runner $st)"
  grep -q '^using full screen mode$' "$d/debug.out" || fail "x11: the full-screen setting was not read"
  grep -q '^lpcmdline=-shipnum 2$' "$d/debug.out" || fail "x11: no command line in debug.out"
  grep -q '^timer flipped=' "$d/debug.out" || fail "x11: shutdown did not log the timer"
  grep -q '^finished load: turrets=' "$d/debug.out" || fail "x11: the start world did not load m2.map"
  n=$(frames "$d"); [ "${n:-0}" -gt 10 ] || fail "x11: too few frames ran (${n:-none})"
  [ "$(stat -c %s "$d/default.cfg" 2>/dev/null)" = 1696 ] || fail "x11: default.cfg was not saved at exit"
  [ "$(od -An -tu1 -j $((0x26C)) -N1 "$d/default.cfg" | tr -d ' ')" = 1 ] || fail "x11: -shipnum 2 did not make vehicle 1"
  [ "$(head -c 11 "$d/default.cfg" | tr -d '\0')" = averylongl ] || fail "x11: LOGNAME did not name the pilot"
}

# 2. SDL's offscreen driver: a termination request is a closed window too,
#    and debug.out is appended to, never truncated.
offscreen() {
  local d pid; d=$(newdir offscreen)
  echo "earlier run" > "$d/debug.out"
  (cd "$d" && export SDL_VIDEODRIVER=offscreen LD_PRELOAD="$swapcount" ZORNA_SWAPCOUNT=swaps && exec "$zornac") &
  pid=$!
  frameswait "$d" $wantframes 100 || fail "offscreen: the frame loop did not show $wantframes frames within 100 s"
  kill -TERM $pid
  waitend $pid 30
  [ "$st" = 0 ] || fail "offscreen: status $st"
  [ "$(head -1 "$d/debug.out")" = "earlier run" ] || fail "offscreen: debug.out was truncated"
  n=$(frames "$d"); [ "${n:-0}" -gt 10 ] || fail "offscreen: too few frames ran (${n:-none})"
}

# 3. -help prints the usage, ends, and leaves the pilot's saved settings
#    alone; without a display to open it still prints its usage.
# 4. A full-screen size that the display does not offer is fatal, with a
#    non-zero status and the error in the log.
quick() {
  local d out; d=$(newdir help)
  head -c 1696 /dev/urandom > "$d/default.cfg"
  cp "$d/default.cfg" "$work/saved.cfg"
  out=$(cd "$d" && SDL_VIDEODRIVER=offscreen timeout 30 "$zornac" -help); st=$?
  [ "$st" = 0 ] || fail "help: status $st"
  [ "$(echo "$out" | head -1)" = "ZORNAC -option argument -option argument ..." ] || fail "help: usage not printed"
  echo "$out" | grep -q "^    Don't display any information$" || fail "help: usage incomplete"
  cmp -s "$d/default.cfg" "$work/saved.cfg" || fail "help: default.cfg was changed"

  out=$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 30 "$zornac" -help 2>&1); st=$?
  [ "$st" = 0 ] || fail "help without a display: status $st ($out)"
  [ "$(echo "$out" | head -1)" = "ZORNAC -option argument -option argument ..." ] ||
    fail "help without a display: usage not printed ($out)"

  d=$(newdir fatal)
  printf 'fullscreen\nwindow_resolution 1234 777\n' > "$d/zorna.ini"
  (cd "$d" && SDL_VIDEODRIVER=offscreen timeout 60 "$zornac" >/dev/null 2>&1); st=$?
  [ "$st" = 1 ] || fail "fatal: status $st"
  grep -q 'requested resx65536 (16-bit color/Hicolor) is not supported' "$d/debug.out" || fail "fatal: no error line"
}

# 5. Without the fonts and the start map the client logs each missing font
#    face, says on standard error which map it could not open and where, and
#    still runs (a missing picture ends it: scenario 7).
nofonts() {
  local d pid; d=$(newdir nofonts); rm -f "$d"/*.ttf "$d"/m2.map
  (cd "$d" && SDL_VIDEODRIVER=offscreen exec "$zornac" 2>"$work/nofonts.err") &
  pid=$!
  waitline "$work/nofonts.err" "^zornac: could not open the map m2.map in " 100 || fail "nofonts: no line about the map on standard error within 100 s"
  kill -TERM $pid
  waitend $pid 30
  [ "$st" = 0 ] || fail "nofonts: status $st"
  [ "$(grep -c '^unable to open ttf file$' "$d/debug.out")" = 3 ] || fail "nofonts: missing faces not logged"
  grep -qx "zornac: could not open the map m2.map in $(cd "$d" && pwd -P)" "$work/nofonts.err" ||
    fail "nofonts: no line on standard error naming the map and the directory ($(cat "$work/nofonts.err"))"
}

# 6. A fatal start-up box under X does not hold off SIGTERM, SIGINT or
#    SIGHUP (job control on, so the background client does not start with
#    SIGINT ignored). The clients share one display; the signals go once
#    every box is on it.
boxes() {
  local sig
  for sig in TERM INT HUP; do
    printf 'fullscreen\nwindow_resolution 1234 777\n' > "$(newdir "box$sig")/zorna.ini"
  done
  (cd "$work" && xvfb-run -a -s "-screen 0 1024x768x24" bash -c "$(declare -f waituntil waitend)
    set -m
    (cd boxTERM && exec \"$zornac\") & term=\$!
    (cd boxINT && exec \"$zornac\") & int=\$!
    (cd boxHUP && exec \"$zornac\") & hup=\$!
    allboxes() { [ \$(xwininfo -root -children | grep -c '\"Initialization Error\"') -ge 3 ]; }
    waituntil 100 allboxes || touch nobox
    kill -TERM \$term; kill -INT \$int; kill -HUP \$hup
    for p in \$term:boxTERM \$int:boxINT \$hup:boxHUP; do
      pid=\${p%%:*} dir=\${p#*:}
      waitend \$pid 30
      [ \$st = 124 ] && echo up > \$dir/up
      echo status=\$st > \$dir/status
    done" >/dev/null 2>&1) &
  waitend $! 150
  [ -f "$work/nobox" ] && fail "box: the three boxes were not on the screen within 100 s"
  for sig in TERM INT HUP; do
    local d="$work/box$sig"
    [ -f "$d/up" ] && fail "box: SIG$sig did not end the program under its box"
    [ -f "$d/status" ] || fail "box: $sig run did not finish"
    grep -q 'requested resx65536 (16-bit color/Hicolor) is not supported' "$d/debug.out" || fail "box: no error line ($sig)"
  done
}

# 7. A start-up picture missing ends the client with a failure status and a
#    message naming the picture and the directory it was looked for in.
nopicture() {
  local d pid; d=$(newdir nopicture); rm -f "$d/HUD.rgb"
  (cd "$d" && SDL_VIDEODRIVER=offscreen exec "$zornac" 2>"$work/nopicture.err") &
  pid=$!
  waitend $pid 100
  [ "$st" != 0 ] && [ "$st" != 124 ] || fail "nopicture: status $st"
  grep -q "\"HUD.rgb\" in $d" "$work/nopicture.err" || fail "nopicture: message $(cat "$work/nopicture.err")"
}

# 8. SIGHUP (the terminal the client was started from closes, the session
#    logs out) ends the client through its shutdown, as SIGTERM does; a
#    client started with SIGHUP ignored (nohup) runs on through one.
hangup() {
  local d n pid quiet; d=$(newdir hangup); n=$(newdir nohup)
  (cd "$d" && export SDL_VIDEODRIVER=offscreen LD_PRELOAD="$swapcount" ZORNA_SWAPCOUNT=swaps && exec "$zornac") &
  pid=$!
  (cd "$n" && trap '' HUP && export SDL_VIDEODRIVER=offscreen LD_PRELOAD="$swapcount" ZORNA_SWAPCOUNT=swaps &&
    exec "$zornac") &
  quiet=$!
  frameswait "$d" $wantframes 100 || fail "hangup: the frame loop did not show $wantframes frames within 100 s"
  kill -HUP $pid
  waitend $pid 30
  [ "$st" = 0 ] || fail "hangup: status $st"
  grep -q '^timer flipped=' "$d/debug.out" || fail "hangup: shutdown did not log the timer"
  [ "$(frames "$d")" -gt 10 ] 2>/dev/null || fail "hangup: too few frames ran ($(frames "$d"))"
  [ "$(stat -c %s "$d/default.cfg" 2>/dev/null)" = 1696 ] || fail "hangup: default.cfg was not saved at exit"

  frameswait "$n" $wantframes 100 || fail "nohup: the frame loop did not show $wantframes frames within 100 s"
  kill -HUP $quiet
  local shown; shown=$(stat -c %s "$n/swaps")
  moreframes() { [ "$(stat -c %s "$n/swaps")" -ge $((shown + wantframes)) ]; }
  waituntil 60 moreframes || fail "nohup: the client showed no more frames after an ignored SIGHUP"
  kill -TERM $quiet
  waitend $quiet 30
  [ "$st" = 0 ] || fail "nohup: status $st"
}

# 9. X11: the display goes from under the client. Another program on it
#    destroys the window (the client gets no close message, only failing
#    requests), or has the server close the client's connection (xkill), or
#    the X server itself ends (a desktop session logging out). The client
#    ends through the part of its shutdown that needs no display, from the
#    first error that says the window is gone or from the loss of the
#    connection, which logs why, saves "default.cfg", logs the closing lines
#    and leaves no process behind. A destroyed window is followed by no
#    further frame: the swap counter marks the errors about a window that is
#    gone where they reach the client, and nothing is shown after the first.
fromoutside() {
  local name=$1 how=$2 d pid xpid; d=$(newdir "$name")
  startx "$d" || { fail "$name: no X display ($(tail -1 "$d/xvfb.log"))"; stopx; return; }
  (cd "$d" && export LD_PRELOAD="$swapcount" ZORNA_SWAPCOUNT=swaps && exec "$zornac" 2> stderr) &
  pid=$!
  if ! frameswait "$d" $wantframes 100; then
    fail "$name: the frame loop did not show $wantframes frames within 100 s"
  elif [ "$how" = end ]; then
    stopx
  else
    "$closewindow" "$how" VUVAVERI || fail "$name: no window of class VUVAVERI"
  fi
  waitend $pid 60
  stopx
  [ "$st" = 0 ] || fail "$name: zornac did not end with status 0 ($st): $(grep -A2 'X Error\|X connection' "$d/stderr")"
  grep -q '^timer flipped=' "$d/debug.out" || fail "$name: shutdown did not log the timer"
  [ "$(frames "$d")" -gt 10 ] 2>/dev/null || fail "$name: too few frames ran ($(frames "$d"))"
  [ "$(stat -c %s "$d/default.cfg" 2>/dev/null)" = 1696 ] || fail "$name: default.cfg was not saved at exit"
  local why="the display was lost"
  [ "$how" = -destroy ] && why="the window was destroyed"
  [ "$(tail -3 "$d/debug.out" | sed 's/=.*/=/' | tr '\n' '|')" = "$why: ending without it|timer flipped=|frames run=|" ] ||
    fail "$name: the log does not end with \"$why\" and the closing lines: $(tail -3 "$d/debug.out" | tr '\n' '|')"
  [ "$how" = -destroy ] || return
  local swaps; swaps=$(cat "$d/swaps" 2>/dev/null)
  [[ $swaps == *x* ]] || fail "$name: no error about the gone window reached the client"
  local after=${swaps#*x}; after=${after//x/}
  [ -z "$after" ] || fail "$name: ${#after} frames shown after the client learnt that its window was gone"
}
destroyed() { fromoutside destroyed -destroy; }
xkilled() { fromoutside xkilled -kill; }
xended() { fromoutside xended end; }

# ZORNA_SCENARIOS names the scenarios to run (all of them when unset).
scenarios=(${ZORNA_SCENARIOS:-x11 offscreen quick nofonts boxes nopicture hangup destroyed xkilled xended})
for s in "${scenarios[@]}"; do
  case $s in x11 | offscreen | quick | nofonts | boxes | nopicture | hangup | destroyed | xkilled | xended) ;;
    *) echo "unknown scenario $s"; exit 2 ;;
  esac
done
runners=()
for s in "${scenarios[@]}"; do "$s" & runners+=($!); done
# Every scenario bounds its own waits; this is the last guard.
for pid in "${runners[@]}"; do waitend "$pid" 200; [ "$st" = 124 ] && fail "a scenario did not finish"; done

finish "zornac smoke: ${#scenarios[@]} groups of scenarios passed"
