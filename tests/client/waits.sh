# The helpers the scripts that run the real client share: their waits, each
# for what it names until a limit (never for a length of time), their
# failures and their working directories. Sourced by every zornac_*.sh; a
# script sets work (its temporary directory) and data (the generated game
# data) before it calls fail, finish or newdir. A wait that runs inside a
# `bash -c` (under xvfb-run, say) is handed over with `declare -f`, so each
# function here stands alone.
#
# Every wait looks 50 times a second, so what a script times from a wait
# (a quit to the process's end, a key to a log line) is within 20 ms; its
# limit is a count of looks, which a busy machine only lengthens.

# waits up to $3 s for a line matching $2 in the file $1, or for $4 such
# lines when $4 is given; 1 when they did not come
waitline() {
  local i n
  for ((i = 0; i < $3 * 50; i++)); do
    if [ $# -lt 4 ]; then
      grep -q -- "$2" "$1" 2>/dev/null && return 0
    else
      n=$(grep -c -- "$2" "$1" 2>/dev/null)
      [ "${n:-0}" -ge "$4" ] && return 0
    fi
    sleep 0.02
  done
  return 1
}

# waits up to $2 s for the process $1 (a child of this shell) to end and
# sets st to its status; one that has not ended by then is killed, and st
# is 124
waitend() {
  local i
  for ((i = 0; i < $2 * 50; i++)); do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1"
      st=$?
      return
    fi
    sleep 0.02
  done
  kill -KILL "$1" 2>/dev/null
  wait "$1" 2>/dev/null
  st=124
}

# frameswait needs the swap counter preloaded (LD_PRELOAD=swapcount,
# ZORNA_SWAPCOUNT=swaps): the file "swaps" in the client's directory grows by
# a byte for every frame it shows.

# Waits up to $3 s until the client in directory $1 has shown $2 frames of
# its frame loop, counted from the attract demo's start (its last line
# before the loop's first turn); 1 when they did not come. Start-up on a busy
# machine takes seconds, and the frames come as fast as the machine lets them.
frameswait() {
  local i base=
  for ((i = 0; i < $3 * 50; i++)); do
    if [ -z "$base" ]; then
      grep -q '^nextscripthack = ' "$1/debug.out" 2>/dev/null && base=$(stat -c %s "$1/swaps" 2>/dev/null || echo 0)
    elif [ "$(stat -c %s "$1/swaps" 2>/dev/null || echo 0)" -ge $((base + $2)) ]; then
      return 0
    fi
    sleep 0.02
  done
  return 1
}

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
