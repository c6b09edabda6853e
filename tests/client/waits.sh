# The waits the scripts that run the real client share. Each waits for what
# it names until a limit, never for a length of time.

# waits up to $3 s for a line matching $2 in the file $1; 1 when none came
waitline() {
  local i
  for ((i = 0; i < $3 * 10; i++)); do
    grep -q -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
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
  for ((i = 0; i < $3 * 10; i++)); do
    if [ -z "$base" ]; then
      grep -q '^nextscripthack = ' "$1/debug.out" 2>/dev/null && base=$(stat -c %s "$1/swaps" 2>/dev/null || echo 0)
    elif [ "$(stat -c %s "$1/swaps" 2>/dev/null || echo 0)" -ge $((base + $2)) ]; then
      return 0
    fi
    sleep 0.1
  done
  return 1
}
