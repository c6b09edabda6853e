#!/usr/bin/env bash
# The game is drawn inside the window it opened, whatever the two settings
# files hold. A real 800 x 600 game saves its "default.cfg"; beside that
# record the client then starts with a "zorna.ini" that names no size (the
# window opens 640 x 480), with one cut short after the width
# ("window_resolution 1024 fullscreen": 1024 x 480), and with one larger than
# the 1024 x 768 display (the window fits the display). Each run flies (Esc,
# NEW GAME, FLY NOW) and its screen is grabbed until the HUD's white score
# read-out shows in the bottom-right corner of the window; the window's size
# and the record its exit saves hold the size that opened.
# Usage: zornac_window.sh ZORNAC GRABSCREEN CLOSEWINDOW SENDKEY SWAPCOUNT DATADIR OUTDIR
set -uo pipefail
zornac=$1 grab=$2 closewindow=$3 sendkey=$4 swapcount=$5 data=$6 out=$7
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export INTRO_MOVIE=none
source "$(dirname "$0")/waits.sh"
# The window size the record in $1 holds, as "W H".
savedsize() { od -An -tu4 -j $((0x478)) -N8 "$1" 2>/dev/null | xargs; }

# Runs the client in $1 on a 1024 x 768 display until it shows frames; with
# $2 = fly, flies and grabs until the score read-out lies in the window.
# Closes the window the way a player does. What it saw is left in files of $1.
run() {
  local d=$1
  (cd "$d" && timeout -s KILL 240 xvfb-run -a -s "-screen 0 1024x768x24" bash -c "$(declare -f frameswait waituntil waitend)
    LD_PRELOAD=\"$swapcount\" ZORNA_SWAPCOUNT=swaps \"$zornac\" & pid=\$!
    frameswait . 10 100 || touch noframes
    xwininfo -name 'ZORNA DEMO 1.1' | sed -n 's/^ *\\(Width\\|Height\\): *//p' | xargs > window
    if [ $2 = fly ]; then
      read w h < window
      # The read-out's three lines start at 560 of the HUD's 640 columns and
      # stand in its lowest 35 of 480 rows. Its glyphs stand on the HUD's
      # dark edge and count as text; the box may also hold the arena beside
      # the cockpit's floor (a window wider than 4:3), where a bright surface,
      # a ship or an explosion, shading into its surroundings, counts little.
      # The window's white flash on entering flight covers it all, which the
      # upper bound tells from text, and it fades within half a second: the
      # grabs must see text without a break for half a second.
      left=\$((w * 550 / 640)) top=\$((h - h * 40 / 480))
      area=\$(((w - left) * (h - top)))
      { \"$sendkey\" VUVAVERI Escape && \"$sendkey\" VUVAVERI Return && \"$sendkey\" VUVAVERI Return; } || touch nokeys
      # Each frame takes every key waiting: frames after the keys fly.
      frameswait . 10 60 || touch noflight
      since=
      readout() {
        \"$grab\" shot.png whitetext \$left \$top \$w \$h > white
        n=\$(cat white)
        if [ \"\$n\" -ge 30 ] 2>/dev/null && [ \"\$n\" -lt \$((area / 2)) ]; then
          : \${since:=\${EPOCHREALTIME/[.,]/}}
          ((\${EPOCHREALTIME/[.,]/} - since >= 500000))
        else
          since=
          return 1
        fi
      }
      waituntil 90 readout || echo 0 > white
    fi
    \"$closewindow\" VUVAVERI || { touch noclass; kill \$pid; }
    waitend \$pid 60; echo status=\$st > status" >/dev/null 2>&1)
  [ -f "$d/noframes" ] && fail "$3: the frame loop did not start within 100 s"
  [ -f "$d/nokeys" ] && fail "$3: the keys did not go out"
  [ -f "$d/noflight" ] && fail "$3: no frames came after the keys"
  [ -f "$d/noclass" ] && fail "$3: no window to close"
  grep -q '^status=0$' "$d/status" 2>/dev/null || fail "$3: zornac did not end with status 0"
}

# Flies with the zorna.ini in $1/zorna.ini and checks the window is $2 x $3.
flyreset() {
  local d=$1 name=$2 size="$3 $4" n
  run "$d" fly "$name"
  [ "$(cat "$d/window" 2>/dev/null)" = "$size" ] || fail "$name: the window is $(cat "$d/window" 2>/dev/null), not $size"
  [ "$(savedsize "$d/default.cfg")" = "$size" ] || fail "$name: default.cfg saved $(savedsize "$d/default.cfg"), not $size"
  [ -f "$d/shot.png" ] && cp "$d/shot.png" "$out/zornac_window_$name.png"
  n=$(cat "$d/white" 2>/dev/null)
  [ "${n:-0}" -ge 30 ] 2>/dev/null || fail "$name: no score read-out in the window's corner (${n:-no} pixels of white text)"
}

mkdir -p "$out"
# The 800 x 600 game whose record the others start beside.
game=$(newdir game)
sed -i 's/^window_resolution .*/window_resolution 800 600/' "$game/zorna.ini"
run "$game" idle game
[ "$(savedsize "$game/default.cfg")" = "800 600" ] || fail "game: default.cfg saved $(savedsize "$game/default.cfg")"

if [ ! -f "$work/failures" ]; then
  reset=$(newdir reset) cut=$(newdir cut) huge=$(newdir huge)
  for d in "$reset" "$cut" "$huge"; do cp "$game/default.cfg" "$d/"; done
  sed -i '/^window_resolution/d' "$reset/zorna.ini"
  sed -i 's/^window_resolution .*/window_resolution 1024 fullscreen/' "$cut/zorna.ini"
  sed -i 's/^window_resolution .*/window_resolution 100000 100000/' "$huge/zorna.ini"
  flyreset "$reset" reset 640 480 & a=$!
  flyreset "$cut" cut 1024 480 & b=$!
  flyreset "$huge" huge 1024 768 & c=$!
  wait $a $b $c
fi
finish "zornac window: drawn inside the window it opened (grabs in $out)"
