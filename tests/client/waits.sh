# The helpers the scripts that run the real client share: their waits, each
# for what it names until a limit (never for a length of time), their
# failures and their working directories. Sourced by every zornac_*.sh; a
# script sets work (its temporary directory) before it sources this file, and
# data (the generated game data) before it calls newdir. A wait that runs
# inside a `bash -c` (under xvfb-run, say) is handed over with `declare -f`,
# so each function here stands alone.
#
# Every wait looks 50 times a second, so what a script times from a wait
# (a quit to the process's end, a key to a log line) is within 20 ms. Its
# limit is read off the clock (EPOCHREALTIME in microseconds), not counted in
# looks, which a busy machine stretches past the guards the scripts set
# around their waits; the last look comes at the limit or after it.

# waits up to $3 s for a line matching $2 in the file $1, or for $4 such
# lines when $4 is given; 1 when they did not come
waitline() {
  local n end=$((${EPOCHREALTIME/[.,]/} + $3 * 1000000))
  while :; do
    if [ $# -lt 4 ]; then
      grep -q -- "$2" "$1" 2>/dev/null && return 0
    else
      n=$(grep -c -- "$2" "$1" 2>/dev/null)
      [ "${n:-0}" -ge "$4" ] && return 0
    fi
    ((${EPOCHREALTIME/[.,]/} < end)) || return 1
    sleep 0.02
  done
}

# waits up to $1 s until the command $2 (its arguments after it) succeeds;
# 1 when it did not. The command runs in this shell, so a function given
# here may keep what it saw in variables (two grabs in a row, say).
waituntil() {
  local end=$((${EPOCHREALTIME/[.,]/} + $1 * 1000000))
  shift
  while :; do
    "$@" && return 0
    ((${EPOCHREALTIME/[.,]/} < end)) || return 1
    sleep 0.02
  done
}

# waits up to $2 s for the process $1 (a child of this shell) to end and
# sets st to its status; one that has not ended by then is killed, and st
# is 124. A process counts as running while /proc shows it with this shell
# as its parent: on a busy machine the system hands an ended child's number
# to another process within a minute, which must never be waited for or
# killed.
waitend() {
  local s end=$((${EPOCHREALTIME/[.,]/} + $2 * 1000000))
  while read -r s 2>/dev/null < "/proc/$1/stat" && s=${s##*) } && s=${s#* } && [ "${s%% *}" = "$BASHPID" ]; do
    if ((${EPOCHREALTIME/[.,]/} >= end)); then
      kill -KILL "$1" 2>/dev/null
      wait "$1" 2>/dev/null
      st=124
      return
    fi
    sleep 0.02
  done
  wait "$1"
  st=$?
}

# frameswait needs the swap counter preloaded (LD_PRELOAD=swapcount,
# ZORNA_SWAPCOUNT=swaps): the file "swaps" in the client's directory grows by
# a byte for every frame it shows ("."), and for every X error that says a
# window is gone ("x"), which comes only once a window has been destroyed.

# Waits up to $3 s until the client in directory $1 has shown $2 frames of
# its frame loop, counted from the attract demo's start (its last line
# before the loop's first turn); 1 when they did not come. Start-up on a busy
# machine takes seconds, and the frames come as fast as the machine lets them.
frameswait() {
  local base= end=$((${EPOCHREALTIME/[.,]/} + $3 * 1000000))
  while :; do
    if [ -z "$base" ]; then
      grep -q '^nextscripthack = ' "$1/debug.out" 2>/dev/null && base=$(stat -c %s "$1/swaps" 2>/dev/null || echo 0)
    elif [ "$(stat -c %s "$1/swaps" 2>/dev/null || echo 0)" -ge $((base + $2)) ]; then
      return 0
    fi
    ((${EPOCHREALTIME/[.,]/} < end)) || return 1
    sleep 0.02
  done
}

# An X display of its own for a scenario, its server's output in directory
# $1: Xvfb picks a free number itself, so scenarios (and other tests)
# starting together never take the same one. Waits up to $limit s (60 when
# the script sets none) for the server to listen; sets xpid and DISPLAY, 1
# when there is no display. stopx ends the server.
startx() {
  Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp > "$1/display" 2> "$1/xvfb.log" &
  xpid=$!
  # Xvfb writes the display's number once it listens; one that has ended
  # writes nothing more.
  displayed() { [ -s "$1/display" ] || ! kill -0 $xpid 2>/dev/null; }
  waituntil "${limit:-60}" displayed "$1"
  [ -s "$1/display" ] && export DISPLAY=:$(head -1 "$1/display")
}
stopx() { kill -TERM $xpid 2>/dev/null; wait $xpid 2>/dev/null; }

# A fresh directory $work/$1 holding the game data, its path printed. The
# data directory may hold a debug.out of an earlier run; each client starts
# its own log.
newdir() {
  local d="$work/$1"
  mkdir -p "$d" && cp -P "$data"/* "$d"/ 2>/dev/null
  rm -f "$d/debug.out"
  echo "$d"
}

# Records a failed check and goes on. Scenarios run side by side in
# background shells, so the failures are lines of one file, not a variable.
fail() { echo "FAIL: $*" >> "$work/failures"; }

# Ends the script: with the failures, their count and status 1, or with the
# line $1 and status 0 when there were none.
finish() {
  local n
  n=$(grep -c . "$work/failures" 2>/dev/null)
  if [ "${n:-0}" -ne 0 ]; then
    cat "$work/failures"
    echo "$n failed"
    exit 1
  fi
  echo "$1"
  exit 0
}

# The sound library's client keeps its runtime files in XDG_RUNTIME_DIR; in a
# session without one (a CI runner, a bare shell) it makes a folder in /tmp,
# and a link to it in ~/.config, that outlive the run. The programs a script
# starts keep theirs in the script's own folder, removed with it.
export XDG_RUNTIME_DIR="$work"
