#!/usr/bin/env bash
# The real client and the real launcher started where a settings file is no
# regular file: "zorna.ini" a pipe with no writer or a link to /dev/zero,
# "default.cfg" a pipe. Each program reads it as a missing file and starts:
# the client runs its frame loop (its log shows the settings file read as
# missing), the launcher opens its window. Every run has its own directory
# and limit; the launchers share one X display.
# Usage: zornac_settingsfiles.sh ZORNAC LAUNCHER SWAPCOUNT DATADIR
set -uo pipefail
zornac=$1 launcher=$2 swapcount=$3 data=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The runs count frames of the loop: no intro movie before it.
export INTRO_MOVIE=none
source "$(dirname "$0")/waits.sh"

# The settings file and what stands in its place, one run each.
runs=("inipipe zorna.ini pipe" "inizero zorna.ini zero" "cfgpipe default.cfg pipe")

# Puts a pipe or a link to /dev/zero in place of the file $2 in directory $1.
unreadable() {
  rm -f "$1/$2"
  case $3 in
    pipe) mkfifo "$1/$2" ;;
    zero) ln -s /dev/zero "$1/$2" ;;
  esac
}

# The client under SDL's offscreen driver: 20 frames of its loop within 100 s,
# then a termination request, which it ends by with status 0. Both readings
# of "zorna.ini" log nothing between their start and end lines when the file
# is not read.
client() {
  local name=$1 file=$2 kind=$3 d pid
  d=$(newdir "client-$name")
  unreadable "$d" "$file" "$kind"
  (cd "$d" && export SDL_VIDEODRIVER=offscreen LD_PRELOAD="$swapcount" ZORNA_SWAPCOUNT=swaps && exec "$zornac") &
  pid=$!
  frameswait "$d" 20 100 || fail "client, $file a $kind: no 20 frames within 100 s ($(tail -1 "$d/debug.out" 2>/dev/null))"
  kill -TERM $pid
  waitend $pid 30
  [ "$st" = 0 ] || fail "client, $file a $kind: status $st"
  if [ "$file" = zorna.ini ]; then
    [ "$(grep -A1 -x 'CONFIG START:' "$d/debug.out" | grep -cx 'CONFIG END')" = 2 ] ||
      fail "client, $file a $kind: the file was not read as a missing one"
  fi
}

# The launchers, side by side on one display of their own (Xvfb picks a free
# number itself, so tests starting together never take the same one): each
# window "ZORNA Loader" on the screen within 60 s, then each launcher ended.
# A launcher that showed none is named with what it said.
launchers() {
  local r name file kind xpid lpids=() shown
  for r in "${runs[@]}"; do
    read -r name file kind <<< "$r"
    unreadable "$(newdir "launcher-$name")" "$file" "$kind"
  done
  Xvfb -displayfd 1 -screen 0 640x480x24 -nolisten tcp > "$work/display" 2> "$work/xvfb.log" &
  xpid=$!
  displayed() { [ -s "$work/display" ] || ! kill -0 $xpid 2>/dev/null; }
  waituntil 60 displayed
  if [ ! -s "$work/display" ]; then
    fail "launchers: Xvfb did not start ($(tail -1 "$work/xvfb.log"))"
    return
  fi
  export DISPLAY=:$(head -1 "$work/display")
  for r in "${runs[@]}"; do
    read -r name file kind <<< "$r"
    (cd "$work/launcher-$name" && exec "$launcher" > stdout 2> stderr) &
    lpids+=($!)
  done
  windows() { shown=$(xwininfo -root -children 2>/dev/null | grep -c '"ZORNA Loader"'); [ "$shown" -ge 3 ]; }
  if ! waituntil 60 windows; then
    local said=""
    for r in "${runs[@]}"; do
      read -r name file kind <<< "$r"
      said+="; $file a $kind: $(tail -2 "$work/launcher-$name/stderr" | tr '\n' ' ')"
    done
    fail "launchers: $shown of 3 windows within 60 s$said"
  fi
  for r in "${lpids[@]}"; do
    kill -TERM "$r" 2>/dev/null
    waitend "$r" 20
  done
  kill -TERM $xpid 2>/dev/null
  waitend $xpid 20
}

pids=()
for r in "${runs[@]}"; do client $r & pids+=($!); done
launchers & pids+=($!)
# Every run bounds its own waits; this is the last guard.
for pid in "${pids[@]}"; do waitend "$pid" 200; [ "$st" = 124 ] && fail "a run did not finish"; done

finish "settings files that are no regular files: ${#runs[@]} clients ran and 3 launchers showed their windows"
