#!/usr/bin/env bash
# The real client and the real launcher started where a settings file is no
# regular file: "zorna.ini" a pipe with no writer or (as root) a link to a
# device node of the run's own that reads zeros without end, "default.cfg" a
# pipe. Each program reads it as a missing file and starts:
# the client runs its frame loop (its log shows the settings file read as
# missing), the launcher opens its window. The client also where
# "default.cfg" is a link to a pipe or (as root) to a device node of the
# run's own: its save at the end leaves each as it was and logs that it was
# not saved. And where "debug.out" is a pipe: the client opens its window
# and runs its loop all the same. Every run has its own directory and
# limit; the launchers share one X display.
# Usage: zornac_settingsfiles.sh ZORNAC LAUNCHER SWAPCOUNT DATADIR
set -uo pipefail
zornac=$1 launcher=$2 swapcount=$3 data=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The runs count frames of the loop: no intro movie before it.
export INTRO_MOVIE=none
source "$(dirname "$0")/waits.sh"

# The file and what stands in its place, one run each; the launchers take
# the runs of the settings files. Only root makes device nodes, where the
# machine lets it.
runs=("inipipe zorna.ini pipe" "cfgpipe default.cfg pipe")
devicenodes=0
mknod "$work/probe.dev" c 1 3 2>/dev/null && rm -f "$work/probe.dev" && devicenodes=1
[ $devicenodes = 1 ] && runs+=("inizero zorna.ini zero")
clientruns=("${runs[@]}" "cfglinkpipe default.cfg linkpipe" "debugpipe debug.out pipe")
[ $devicenodes = 1 ] && clientruns+=("cfglinkdevice default.cfg linkdevice")

# Puts in place of the file $2 in directory $1 a pipe, a link to a pipe
# beside it, or a link to a device node beside it (with the numbers of the
# zero device or the null device: a node a program replaced would be the
# run's own, nothing of the machine's).
unreadable() {
  rm -f "$1/$2"
  case $3 in
    pipe) mkfifo "$1/$2" ;;
    zero) mknod "$1/zero.dev" c 1 5 && ln -s zero.dev "$1/$2" ;;
    linkpipe) mkfifo "$1/pilot.fifo" && ln -s pilot.fifo "$1/$2" ;;
    linkdevice) mknod "$1/pilot.dev" c 1 3 && ln -s pilot.dev "$1/$2" ;;
  esac
}

# Whether the file $2 in directory $1 is still the $3 that unreadable put
# there.
unchanged() {
  case $3 in
    pipe) [ ! -L "$1/$2" ] && [ -p "$1/$2" ] ;;
    linkpipe) [ -L "$1/$2" ] && [ -p "$1/pilot.fifo" ] ;;
    linkdevice) [ -L "$1/$2" ] && [ "$(stat -c '%F %t %T' "$1/pilot.dev")" = "character special file 1 3" ] ;;
  esac
}

# Waits up to $3 s until the client in directory $1 has shown $2 frames in
# all, its loading screens (about 30) included: for a client whose log
# cannot say where its loop began.
swapswait() {
  shown() { [ "$(stat -c %s "$1/swaps" 2>/dev/null || echo 0)" -ge "$2" ]; }
  waituntil "$3" shown "$1" "$2"
}

# The client under SDL's offscreen driver: 20 frames of its loop within 100 s
# (with no log to count from, 100 frames in all), then a termination
# request, which it ends by with status 0. Both readings of "zorna.ini" log
# nothing between their start and end lines when the file is not read. The
# save at the end leaves a "default.cfg" that is no regular file as it was,
# and the log says it was not saved.
client() {
  local name=$1 file=$2 kind=$3 d pid
  d=$(newdir "client-$name")
  unreadable "$d" "$file" "$kind" || { fail "client, $file a $kind: cannot make it"; return; }
  (cd "$d" && export SDL_VIDEODRIVER=offscreen LD_PRELOAD="$swapcount" ZORNA_SWAPCOUNT=swaps && exec "$zornac") &
  pid=$!
  if [ "$file" = debug.out ]; then
    swapswait "$d" 100 100 || fail "client, $file a $kind: no 100 frames within 100 s"
  else
    frameswait "$d" 20 100 || fail "client, $file a $kind: no 20 frames within 100 s ($(tail -1 "$d/debug.out" 2>/dev/null))"
  fi
  kill -TERM $pid
  waitend $pid 30
  [ "$st" = 0 ] || fail "client, $file a $kind: status $st"
  case $file in
    zorna.ini)
      [ "$(grep -A1 -x 'CONFIG START:' "$d/debug.out" | grep -cx 'CONFIG END')" = 2 ] ||
        fail "client, $file a $kind: the file was not read as a missing one" ;;
    default.cfg)
      unchanged "$d" "$file" "$kind" || fail "client, $file a $kind: the save at the end replaced it"
      grep -qx 'config: [a-z.]* is not a regular file, not saved' "$d/debug.out" ||
        fail "client, $file a $kind: the log does not say it was not saved" ;;
    debug.out)
      unchanged "$d" "$file" "$kind" || fail "client, $file a $kind: it is no longer a pipe" ;;
  esac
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
  windows() { shown=$(xwininfo -root -children 2>/dev/null | grep -c '"ZORNA Loader"'); [ "$shown" -ge ${#runs[@]} ]; }
  if ! waituntil 60 windows; then
    local said=""
    for r in "${runs[@]}"; do
      read -r name file kind <<< "$r"
      said+="; $file a $kind: $(tail -2 "$work/launcher-$name/stderr" | tr '\n' ' ')"
    done
    fail "launchers: $shown of ${#runs[@]} windows within 60 s$said"
  fi
  for r in "${lpids[@]}"; do
    kill -TERM "$r" 2>/dev/null
    waitend "$r" 20
  done
  kill -TERM $xpid 2>/dev/null
  waitend $xpid 20
}

pids=()
for r in "${clientruns[@]}"; do client $r & pids+=($!); done
launchers & pids+=($!)
# Every run bounds its own waits; this is the last guard.
for pid in "${pids[@]}"; do waitend "$pid" 200; [ "$st" = 124 ] && fail "a run did not finish"; done

finish "settings files and logs that are no regular files: ${#clientruns[@]} clients ran and ${#runs[@]} launchers showed their windows"
