#!/usr/bin/env bash
# Builds the libFuzzer targets of the wire (the codec and the server's message
# intake) with clang, ASan and UBSan, and runs each for a bounded time.
# Usage: scripts/fuzz.sh [output dir] [seconds per target]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$top/build/fuzz}
seconds=${2:-20}
mkdir -p "$out"
cxx=${CLANGXX:-clang++}
flags=(-std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
  -fno-exceptions -fno-rtti -I"$top")
net=("$top/net/framing.cpp" "$top/net/message.cpp" "$top/net/socket.cpp")
server=("$top/server/server.cpp" "$top/server/clients.cpp" "$top/server/intake.cpp" "$top/server/megaserver.cpp")
"$cxx" "${flags[@]}" -o "$out/codec_fuzz" "$top/tests/net/codec_fuzz.cpp" "${net[@]}" &
codec=$!
"$cxx" "${flags[@]}" -o "$out/intake_fuzz" "$top/tests/server/intake_fuzz.cpp" "${net[@]}" "${server[@]}" &
intake=$!
mission=("$top/client/mission.cpp" "$top/client/config/dprint.cpp" "$top/client/config/inifile.cpp"
  "$top/client/config/pilotconfig.cpp" "$top/world/missionevents.cpp" "$top/world/hooks.cpp" "$top/world/random.cpp")
"$cxx" "${flags[@]}" -o "$out/mission_fuzz" "$top/tests/client/mission_fuzz.cpp" "${mission[@]}" -lz &
missionbuild=$!
"$cxx" "${flags[@]}" -o "$out/map_fuzz" "$top/tests/world/map_fuzz.cpp" "$top"/world/*.cpp &
mapbuild=$!
netclient=("$top/client/net/netapply.cpp" "$top/client/net/netreceive.cpp" "$top/client/net/netsend.cpp"
  "$top/client/net/netsession.cpp" "$top/client/config/dprint.cpp" "$top/client/config/inifile.cpp"
  "$top/client/config/pilotconfig.cpp")
"$cxx" "${flags[@]}" -o "$out/netreceive_fuzz" "$top/tests/client/netreceive_fuzz.cpp" "${netclient[@]}" \
  "$top"/world/*.cpp "${net[@]}" &
netreceivebuild=$!
wait $codec
wait $intake
wait $missionbuild
wait $mapbuild
wait $netreceivebuild
status=0
for target in codec_fuzz intake_fuzz mission_fuzz map_fuzz netreceive_fuzz; do
  corpus="$out/corpus-$target"
  mkdir -p "$corpus"
  log="$out/$target.log"
  if "$out/$target" -max_total_time="$seconds" -max_len=4096 -seed=1 -print_final_stats=1 \
      -artifact_prefix="$out/$target-" "$corpus" >"$log" 2>&1; then
    echo "$target: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs, no failure"
  else
    echo "$target: FAILED (log $log)"
    tail -40 "$log"
    status=1
  fi
done
exit $status
