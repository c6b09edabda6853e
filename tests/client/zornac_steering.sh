#!/usr/bin/env bash
# K (keyboard flight) lasts for the run only: the real client under Xvfb is
# given K, then J, and closed the way a player closes it; the "default.cfg"
# its exit writes still holds the steering ("Steer With", byte 0x495) it read
# at start, so the next start steers with the mouse again unless the launcher
# chose the keyboard, which lasts.
# J comes after K through the same window; Xvfb has no joystick, so J says so
# in the log (which shows that both keys were taken before the close) and
# leaves the joystick mode (0x528) off. The next start, joined to a real
# zornad, steers with the mouse: another player on the server (steerwatch)
# sees the pilot's roll and pitch follow the pointer. So does the start of a
# player whose file an earlier game left in joystick mode, and its exit
# keeps that mode for a start with the joystick.
# Usage: zornac_steering.sh ZORNAC ZORNAD CLOSEWINDOW SENDKEY SWAPCOUNT STEERWATCH DATADIR
set -uo pipefail
zornac=$1 zornad=$2 closewindow=$3 sendkey=$4 swapcount=$5 steerwatch=$6 data=$7
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export INTRO_MOVIE=none
source "$(dirname "$0")/waits.sh"

byteat() { od -An -tu1 -j $(($2)) -N1 "$1" | tr -d ' '; }
setbyte() { printf "\\x$(printf %02x $3)" | dd of="$1" bs=1 seek=$(($2)) conv=notrunc status=none; }

# Runs the client in $1 to its frame loop, types K and J, closes the window.
flykeys() {
  local d=$1
  (cd "$d" && timeout -s KILL 150 xvfb-run -a -s "-screen 0 1024x768x24" bash -c "$(declare -f frameswait)
    LD_PRELOAD=\"$swapcount\" ZORNA_SWAPCOUNT=swaps \"$zornac\" & pid=\$!
    frameswait . 10 100 || touch noframes
    { \"$sendkey\" VUVAVERI k && \"$sendkey\" VUVAVERI j; } || touch nokeys
    \"$closewindow\" VUVAVERI || { touch noclass; kill \$pid; }
    wait \$pid; echo status=\$? > status")
  [ -f "$d/noframes" ] && fail "$2: the frame loop did not start within 100 s"
  [ -f "$d/nokeys" ] && fail "$2: the keys did not go out"
  [ -f "$d/noclass" ] && fail "$2: no window to close"
  grep -q '^status=0$' "$d/status" 2>/dev/null || fail "$2: zornac did not end with status 0"
  [ "$(stat -c %s "$d/default.cfg" 2>/dev/null)" = 1696 ] || { fail "$2: no default.cfg saved"; return 1; }
  grep -q '^J: no joystick' "$d/debug.out" || fail "$2: J after K was not taken"
  [ "$(byteat "$d/default.cfg" 0x528)" = 0 ] || fail "$2: J without a joystick saved joystick mode"
}

# The server $1 has said in its log $2 that it serves, or has ended (its
# port taken).
serving() { grep -q 'Up and happy' "$2" || ! kill -0 $1 2>/dev/null; }

# Joins the client in $1 to a real zornad and moves the pointer to the
# window's upper left, then to its lower right; steerwatch, joined to the
# same server, must see the pilot's roll and pitch follow.
mousesteers() {
  local d=$1 port="" server try
  for try in 1 2 3 4 5; do
    port=$((20000 + RANDOM % 40000))
    (cd "$d" && exec timeout -s KILL 200 "$zornad" -port $port -nometa > zornad.log 2>&1) &
    server=$!
    waituntil 60 serving $server "$d/zornad.log"
    grep -q 'Up and happy' "$d/zornad.log" && break
    kill -KILL $server 2>/dev/null; wait $server; port=""
  done
  [ -n "$port" ] || { fail "$2: zornad did not start"; return 1; }
  (cd "$d" && timeout -s KILL 180 xvfb-run -a -s "-screen 0 1024x768x24" bash -c "$(declare -f waitline)
    \"$zornac\" -connect 127.0.0.1 -port $port & pid=\$!
    if waitline debug.out '^receiving names\$' 100; then
      \"$steerwatch\" $port 100 > watch.log & watch=\$!
      waitline watch.log '^seen ' 100 && \"$sendkey\" VUVAVERI Pointer_UpLeft &&
        waitline watch.log '^up-left\$' 60 && \"$sendkey\" VUVAVERI Pointer_DownRight
      waitline watch.log '^down-right\$' 60 || kill \$watch
      wait \$watch; echo watched=\$? > watched
    fi
    \"$closewindow\" VUVAVERI || kill \$pid
    wait \$pid; echo status=\$? > status")
  kill -TERM $server; wait $server
  grep -q '^receiving names$' "$d/debug.out" || { fail "$2: the client did not join"; return 1; }
  grep -q '^watched=0$' "$d/watched" 2>/dev/null ||
    fail "$2: the mouse did not steer (the other player saw: $(tr '\n' ' ' 2>/dev/null < "$d/watch.log"))"
  grep -q '^status=0$' "$d/status" 2>/dev/null || fail "$2: zornac did not end with status 0"
}

# A new player (no default.cfg: mouse flight) presses K: the saved file
# still says mouse.
d=$(newdir mouse)
if flykeys "$d" "mouse"; then
  [ "$(byteat "$d/default.cfg" 0x495)" = 0 ] || fail "mouse: K was saved as the lasting steering"
  # He starts again after that K and J: the mouse steers.
  a=$(newdir afterj)
  cp "$d/default.cfg" "$a/default.cfg"
  mousesteers "$a" "after J"
  # A returning player whose default.cfg an earlier game left in joystick
  # mode, with no joystick now: the mouse steers, and the mode is kept.
  r=$(newdir returning)
  cp "$d/default.cfg" "$r/default.cfg"
  setbyte "$r/default.cfg" 0x528 1
  if mousesteers "$r" "returning"; then
    grep -q '^no joystick: joystick mode 1 set aside' "$r/debug.out" || fail "returning: the start did not say why"
    [ "$(byteat "$r/default.cfg" 0x528)" = 1 ] || fail "returning: the saved joystick mode was lost"
  fi
  # The launcher's "Steer With: Keyboard" in that same file lasts through a
  # run in which K is pressed again.
  k=$(newdir keyboard)
  cp "$d/default.cfg" "$k/default.cfg"
  setbyte "$k/default.cfg" 0x495 1
  flykeys "$k" "keyboard" && { [ "$(byteat "$k/default.cfg" 0x495)" = 1 ] || fail "keyboard: the launcher's choice was lost"; }
fi
finish "zornac steering: all passed"
