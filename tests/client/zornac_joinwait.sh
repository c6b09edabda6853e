#!/usr/bin/env bash
# A quit while the real client joins a server ends it at once. zornac is
# started with -connect against a server that accepts and never greets
# (mute), or greets and never sends the welcome (greet); once the server has
# seen the client reach that wait, the client is sent SIGTERM (SDL's
# offscreen driver) or its window is closed (Xvfb, WM_DELETE_WINDOW). It must
# end through its shutdown routine with status 0: the waits keep the window
# answering and look at the quit. A wait that misses the quit holds the
# client to the welcome's 10-s time-out, while a busy machine slows the
# shutdown itself past half a second; so each join's quit is measured
# against the same quit of the same client in its frame loop, with no server
# to wait on (idle), timed just after it: the join's end may take 0.5 s more
# than twice that.
# Each run is in its own directory; every wait for the client to get into the
# join or its frame loop has a generous limit.
# Usage: zornac_joinwait.sh ZORNAC CLOSEWINDOW JOINWAITSERVER DATADIR
set -uo pipefail
zornac=$1 closewindow=$2 server=$3 data=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export INTRO_MOVIE=none ALSOFT_DRIVERS=null
# How long a join's quit may take to end the client beyond twice the idle one.
quitlimitms=500
source "$(dirname "$0")/waits.sh"

# One client and one quit, in directory $3: joined to a server of mode $1
# (mute, greet), or idle in its frame loop with no server; the quit $2 (term,
# close). Writes "ms=... status=..." to $3/result, or the step that did not
# come to $3/stuck.
joinandquit() {
  local mode=$1 how=$2 d=$3 srv= pid dog t0 t1 st
  cd "$d" || return
  if [ "$mode" = idle ]; then
    "$zornac" > zornac.out 2>&1 & pid=$!
    # The attract demo's start: its last line before the frame loop's first turn.
    if ! waitline debug.out '^nextscripthack = ' 100; then
      echo "the client did not reach its frame loop within 100 s" > stuck
      kill -KILL $pid; wait $pid; return
    fi
  else
    joinwait "$mode" || return
  fi
  # The end is taken by wait itself (no polling to add its own delay); a
  # watchdog ends a client that has not ended 30 s after the quit (the check
  # below fails it long before that). Ended itself, the watchdog takes its
  # timer along, so nothing outlives the attempt.
  (
    trap 'kill $nap; exit' TERM
    sleep 30 & nap=$!
    wait $nap && kill -KILL $pid
  ) 2>/dev/null & dog=$!
  t0=$EPOCHREALTIME
  if [ "$how" = term ]; then kill -TERM $pid; else "$closewindow" VUVAVERI || echo "no window to close" > stuck; fi
  wait $pid; st=$?
  t1=$EPOCHREALTIME
  kill $dog $srv 2>/dev/null; wait $dog $srv 2>/dev/null
  echo "ms=$(((${t1/./} - ${t0/./}) / 1000)) status=$st" > result
}

# Starts the server of mode $1 (its process in srv) and the client joining it
# (in pid) and waits until the server has seen the client reach the wait of
# that mode; 1, with the step that did not come in ./stuck, when it did not.
joinwait() {
  local mode=$1 port want
  "$server" "$mode" 200 > server.out 2>&1 & srv=$!
  waitline server.out '^port ' 30 || { echo "the server did not listen" > stuck; kill $srv; return 1; }
  port=$(sed -n 's/^port //p' server.out)
  "$zornac" -connect 127.0.0.1 -port "$port" > zornac.out 2>&1 & pid=$!
  # "answered": the client has read the greeting and sent its own, so it
  # waits for the welcome now.
  want=accepted; [ "$mode" = greet ] && want=answered
  if ! waitline server.out "^$want\$" 100; then
    echo "the client did not reach the wait ($want) within 100 s" > stuck
    kill -KILL $pid $srv; wait $pid; return 1
  fi
}

# One client and quit (as joinandquit's $1 and $2) in the directory $3,
# holding the game data; the outcome is left there (result or stuck).
attempt() {
  local d=$3
  if [ "$2" = term ]; then
    SDL_VIDEODRIVER=offscreen bash -c "$(declare -f waitline joinandquit joinwait); server=\"$server\" zornac=\"$zornac\"
      joinandquit $1 $2 \"$d\""
  else
    xvfb-run -a -s "-screen 0 640x480x24" bash -c "$(declare -f waitline joinandquit joinwait); server=\"$server\"
      zornac=\"$zornac\" closewindow=\"$closewindow\" joinandquit $1 $2 \"$d\""
  fi >/dev/null 2>&1
}

# The time from the quit to the end of the run in directory $2, named $1, in
# ms; 1, with the failure recorded, when the run got stuck or the client did
# not end through its shutdown routine with status 0.
outcome() {
  local result st
  if [ -f "$2/stuck" ]; then fail "$1: $(cat "$2/stuck")"; return 1; fi
  result=$(cat "$2/result" 2>/dev/null)
  ms=$(echo "$result" | sed -n 's/^ms=\([0-9]*\) .*/\1/p') st=${result##*status=}
  [ "$st" = 0 ] || { fail "$1: status ${st:-none} ($result)"; return 1; }
  grep -q '^timer flipped=' "$2/debug.out" || { fail "$1: the client did not end through its shutdown routine"; return 1; }
}

# A join's quit, then the idle client's same quit, which sets the join's
# limit. Load comes in bursts that can fall on either, so a join over its
# limit (and only that) is tried again, up to three runs.
scenario() {  # $1 mode, $2 quit
  local n d ms joinms limit times=
  for n in 1 2 3; do
    d=$(newdir "$1-$2-$n")
    attempt "$1" "$2" "$d"
    outcome "$1/$2" "$d" || return
    joinms=$ms
    d=$(newdir "idle-$2-$n")
    attempt idle "$2" "$d"
    outcome "idle/$2" "$d" || return
    limit=$((quitlimitms + 2 * ms))
    echo "$1/$2 run $n: quit to end $joinms ms, idle $ms ms, limit $limit ms"
    times="$times $joinms/$limit"
    [ "$joinms" -le $limit ] && return
  done
  fail "$1/$2: the client took${times} ms to end (limit $quitlimitms ms and twice the idle client's)"
}

scenarios=(${ZORNA_SCENARIOS:-mute-term greet-term mute-close greet-close})
for s in "${scenarios[@]}"; do
  case $s in mute-term | greet-term | mute-close | greet-close) ;; *) echo "unknown scenario $s"; exit 2 ;; esac
done
# One after the other: what is timed is the client's own end, which another
# client loading beside it would slow.
for s in "${scenarios[@]}"; do scenario "${s%-*}" "${s#*-}"; done

finish "zornac joinwait: ${#scenarios[@]} scenarios passed"
