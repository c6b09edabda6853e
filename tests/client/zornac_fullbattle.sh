#!/usr/bin/env bash
# The real client in a full battle: fullbattle runs a fake server, starts
# zornac under Xvfb in a fresh copy of the game data, and times its ping
# echoes while 61 pilots' ship states arrive at 610 a second.
# Usage: zornac_fullbattle.sh FULLBATTLE ZORNAC DATADIR
# On failure the client's debug.out is kept beside the test (its path is
# printed): it says how far the client got.
set -uo pipefail
fullbattle=$1 zornac=$2 data=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/waits.sh"
d=$(newdir run)
"$fullbattle" "$d" "$zornac" 10
status=$?
if [ "$status" != 0 ]; then
  kept=$(mktemp "$PWD/zornac_fullbattle-debug.XXXXXX.out")
  if cp "$d/debug.out" "$kept" 2>/dev/null; then
    echo "the client's debug.out is kept in $kept; its last lines:" >&2
    tail -n 25 "$kept" >&2
  else
    rm -f "$kept"
    echo "the client wrote no debug.out" >&2
  fi
fi
exit $status
