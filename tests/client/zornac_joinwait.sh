#!/usr/bin/env bash
# A quit while the real client joins a server ends it at once. zornac is
# started with -connect against a server that accepts and never greets
# (mute), or greets and never sends the welcome (greet); once the server has
# seen the client reach that wait, the client is sent SIGTERM (SDL's
# offscreen driver) or its window is closed (Xvfb, WM_DELETE_WINDOW). It must
# end through its shutdown routine with status 0 within 0.5 s: the waits
# keep the window answering and look at the quit.
# Each scenario runs in its own directory; every wait for the client to get
# into the join has a generous limit.
# Usage: zornac_joinwait.sh ZORNAC CLOSEWINDOW JOINWAITSERVER DATADIR
set -uo pipefail
zornac=$1 closewindow=$2 server=$3 data=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export INTRO_MOVIE=none ALSOFT_DRIVERS=null
# How long the client may take from the quit to its end.
quitlimitms=500
source "$(dirname "$0")/waits.sh"

# One join and one quit, in directory $3: server mode $1 (mute, greet), the
# quit $2 (term, close). Writes "ms=... status=..." to $3/result, or the
# step that did not come to $3/stuck.
joinandquit() {
  local mode=$1 how=$2 d=$3 srv pid dog port want t0 t1 st
  cd "$d" || return
  "$server" "$mode" 200 > server.out 2>&1 & srv=$!
  waitline server.out '^port ' 30 || { echo "the server did not listen" > stuck; kill $srv; return; }
  port=$(sed -n 's/^port //p' server.out)
  "$zornac" -connect 127.0.0.1 -port "$port" > zornac.out 2>&1 & pid=$!
  # "answered": the client has read the greeting and sent its own, so it
  # waits for the welcome now.
  want=accepted; [ "$mode" = greet ] && want=answered
  if ! waitline server.out "^$want\$" 100; then
    echo "the client did not reach the wait ($want) within 100 s" > stuck
    kill -KILL $pid $srv; wait $pid; return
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

# One join and quit in the directory $3, holding the game data; the
# outcome is left there (result or stuck).
attempt() {
  local d=$3
  if [ "$2" = term ]; then
    SDL_VIDEODRIVER=offscreen bash -c "$(declare -f waitline joinandquit); server=\"$server\" zornac=\"$zornac\"
      joinandquit $1 $2 \"$d\""
  else
    xvfb-run -a -s "-screen 0 640x480x24" bash -c "$(declare -f waitline joinandquit); server=\"$server\"
      zornac=\"$zornac\" closewindow=\"$closewindow\" joinandquit $1 $2 \"$d\""
  fi >/dev/null 2>&1
}

# The time to end includes the shutdown routine's own work, whose GL
# teardown alone can pass the limit on a heavily loaded machine; the waits
# this catches hold the client for seconds every time. So a run over the
# limit (and only that) is tried again, up to three runs.
scenario() {  # $1 mode, $2 quit
  local n d result ms st times=
  for n in 1 2 3; do
    d=$(newdir "$1-$2-$n")
    attempt "$1" "$2" "$d"
    if [ -f "$d/stuck" ]; then fail "$1/$2: $(cat "$d/stuck")"; return; fi
    result=$(cat "$d/result" 2>/dev/null)
    ms=$(echo "$result" | sed -n 's/^ms=\([0-9]*\) .*/\1/p') st=${result##*status=}
    echo "$1/$2 run $n: quit to end ${ms:-?} ms, status ${st:-?}"
    times="$times ${ms:-?}"
    [ "$st" = 0 ] || { fail "$1/$2: status ${st:-none} ($result)"; return; }
    grep -q '^timer flipped=' "$d/debug.out" || { fail "$1/$2: the client did not end through its shutdown routine"; return; }
    [ -n "$ms" ] && [ "$ms" -le $quitlimitms ] && return
  done
  fail "$1/$2: the client took${times} ms to end (limit $quitlimitms)"
}

scenarios=(${ZORNA_SCENARIOS:-mute-term greet-term mute-close greet-close})
for s in "${scenarios[@]}"; do
  case $s in mute-term | greet-term | mute-close | greet-close) ;; *) echo "unknown scenario $s"; exit 2 ;; esac
done
# One after the other: what is timed is the client's own end, which another
# client loading beside it would slow.
for s in "${scenarios[@]}"; do scenario "${s%-*}" "${s#*-}"; done

finish "zornac joinwait: ${#scenarios[@]} scenarios passed"
