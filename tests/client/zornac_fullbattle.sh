#!/usr/bin/env bash
# The real client in a full battle: fullbattle runs a fake server, starts
# zornac under Xvfb in a fresh copy of the game data, and times its ping
# echoes while 61 pilots' ship states arrive at 610 a second.
# Usage: zornac_fullbattle.sh FULLBATTLE ZORNAC DATADIR
set -uo pipefail
fullbattle=$1 zornac=$2 data=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -P "$data"/* "$work"/ 2>/dev/null
"$fullbattle" "$work" "$zornac" 10
