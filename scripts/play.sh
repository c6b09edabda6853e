#!/usr/bin/env bash
# Builds everything, then starts the client inside the generated data directory,
# where it keeps "zorna.ini", "default.cfg" and "debug.out". Extra words go to zornac.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh"
cd "$top/build/data"
exec "$top/build/client/zornac" "$@"
