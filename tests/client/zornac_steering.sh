#!/usr/bin/env bash
# K (keyboard flight) lasts for the run only: the real client under Xvfb is
# given K, then J, and closed the way a player closes it; the "default.cfg"
# its exit writes still holds the steering ("Steer With", byte 0x495) it read
# at start, so the next start steers with the mouse again unless the launcher
# chose the keyboard, which lasts.
# J comes after K through the same window: the joystick mode (0x528) it sets
# in the saved file shows that both keys were taken before the close.
# Usage: zornac_steering.sh ZORNAC CLOSEWINDOW SENDKEY SWAPCOUNT DATADIR
set -uo pipefail
zornac=$1 closewindow=$2 sendkey=$3 swapcount=$4 data=$5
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
  [ "$(byteat "$d/default.cfg" 0x528)" = 1 ] || fail "$2: J after K was not taken (joystick mode not saved)"
}

# A new player (no default.cfg: mouse flight) presses K: the saved file
# still says mouse.
d=$(newdir mouse)
if flykeys "$d" "mouse"; then
  [ "$(byteat "$d/default.cfg" 0x495)" = 0 ] || fail "mouse: K was saved as the lasting steering"
  # The launcher's "Steer With: Keyboard" in that same file lasts through a
  # run in which K is pressed again.
  k=$(newdir keyboard)
  cp "$d/default.cfg" "$k/default.cfg"
  setbyte "$k/default.cfg" 0x495 1
  setbyte "$k/default.cfg" 0x528 0
  flykeys "$k" "keyboard" && { [ "$(byteat "$k/default.cfg" 0x495)" = 1 ] || fail "keyboard: the launcher's choice was lost"; }
fi
finish "zornac steering: all passed"
