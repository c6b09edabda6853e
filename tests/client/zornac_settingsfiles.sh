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

# The launchers, side by side on one display: each window "ZORNA Loader" on
# the screen within 60 s, then each launcher ended.
launchers() {
  local r name file kind
  for r in "${runs[@]}"; do
    read -r name file kind <<< "$r"
    unreadable "$(newdir "launcher-$name")" "$file" "$kind"
  done
  (cd "$work" && xvfb-run -a -s "-screen 0 640x480x24" bash -c "$(declare -f waituntil waitend)
    pids=()
    for name in inipipe inizero cfgpipe; do
      (cd launcher-\$name && exec \"$launcher\") & pids+=(\$!)
    done
    windows() { [ \$(xwininfo -root -children | grep -c '\"ZORNA Loader\"') -ge 3 ]; }
    waituntil 60 windows || touch nowindows
    for pid in \${pids[@]}; do kill -TERM \$pid; waitend \$pid 20; done" >/dev/null 2>&1) &
  waitend $! 120
  [ "$st" = 124 ] && fail "launchers: the run did not end within 120 s"
  [ -f "$work/nowindows" ] && fail "launchers: not every launcher showed its window within 60 s"
}

pids=()
for r in "${runs[@]}"; do client $r & pids+=($!); done
launchers & pids+=($!)
# Every run bounds its own waits; this is the last guard.
for pid in "${pids[@]}"; do waitend "$pid" 200; [ "$st" = 124 ] && fail "a run did not finish"; done

finish "settings files that are no regular files: ${#runs[@]} clients ran and 3 launchers showed their windows"
