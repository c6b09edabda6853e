#!/usr/bin/env bash
# Text the real client draws, from a damaged settings file and from the chat.
# 1. damagedword: a "default.cfg" whose team-allocation word holds the bytes
#    "a\xffb" (the rest a record the client itself saved). NETWORK > START
#    SERVER opens the server menu, whose status line shows the server's
#    words: the client logs the damaged word, takes the fresh record's
#    "manual", and runs on.
# 2. widechat: two real clients on a real zornad. One opens the chat to all
#    with '[' and types 60 capital W, a line wider than the screen: its
#    prompt shows the W's from inside the left edge to the right edge. Sent,
#    the line reaches the other client, whose HUD shows it the same way on
#    its message line.
# The scenarios run side by side, each in its own directory and under its own
# Xvfb; every wait has a generous limit.
# Usage: zornac_text.sh ZORNAC ZORNAD GRABSCREEN CLOSEWINDOW SENDKEY SWAPCOUNT DATADIR OUTDIR
# The grabs are left in OUTDIR, as zornac_text_<scenario>_<what>.png.
set -uo pipefail
zornac=$1 zornad=$2 grab=$3 closewindow=$4 sendkey=$5 swapcount=$6 data=$7 out=$8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export INTRO_MOVIE=none ALSOFT_DRIVERS=null
source "$(dirname "$0")/waits.sh"

# Grabs the screen as $1.png once: 0 when each box after it, "COLOUR MIN
# LEFT TOP RIGHT BOTTOM" (grabscreen's colours; left top right bottom in the
# 640 x 480 window at the screen's corner), holds at least MIN pixels of its
# colour. The boxes of one call are read from the same picture.
shows() {
  local shot=$1 boxes=() mins=() counts out i
  shift
  while [ $# -ge 6 ]; do
    boxes+=("$1" "$3" "$4" "$5" "$6") mins+=("$2")
    shift 6
  done
  out=$("$grab" "$shot.png" "${boxes[@]}") || return 1
  read -ra counts <<< "$out"
  [ ${#counts[@]} = ${#mins[@]} ] || return 1
  for i in "${!mins[@]}"; do ((counts[i] >= mins[i])) || return 1; done
}

# Grabs the screen for up to $1 s until it shows what `shows` $2... asks.
screenshows() {
  waituntil "$1" shows "${@:2}"
}

# Whether the client in this directory has shown $1 frames since $2 (its
# swap count then).
framesafter() { [ "$(stat -c %s swaps 2>/dev/null || echo 0)" -ge $(($2 + $1)) ]; }

# A record the client saved itself (a first start, ended by SIGTERM through
# its shutdown routine), with "a\xffb" written over its team-allocation word
# at 0x40D.
damagedrecord() {
  local d=$1 pid
  (cd "$d" && SDL_VIDEODRIVER=offscreen exec "$zornac" > first.out 2>&1) &
  pid=$!
  waitline "$d/debug.out" '^nextscripthack = ' 100 || { kill -KILL $pid; return 1; }
  kill -TERM $pid
  waitend $pid 30
  [ "$(stat -c %s "$d/default.cfg" 2>/dev/null)" = 1696 ] || return 1
  printf 'a\377b\0' | dd of="$d/default.cfg" bs=1 seek=$((0x40D)) conv=notrunc status=none
  mv "$d/debug.out" "$d/first.debug.out"
}

# The run of scenario 1 under its Xvfb, in the directory $1: Esc leaves the
# attract demo for the menu, the keys choose NETWORK and START SERVER; the
# server menu's status line (blue, rows 92-111 of the window) shows, and
# frames go on. The last step reached is left in step.
servermenu() {
  local pid base
  cd "$1" || return
  LD_PRELOAD="$swapcount" ZORNA_SWAPCOUNT=swaps "$zornac" > zornac.out 2>&1 & pid=$!
  waitline debug.out '^nextscripthack = ' 100 && echo started > step &&
    for k in Escape Down Down Return Down Down Down Return; do "$sendkey" VUVAVERI $k || return; done &&
    echo keyed > step &&
    screenshows 60 servermenu blue 50 0 92 640 112 && echo "server menu" > step &&
    base=$(stat -c %s swaps 2>/dev/null || echo 0) && waituntil 100 framesafter 50 "$base" &&
    echo "ran on" > step
  "$closewindow" VUVAVERI || kill "$pid"
  waitend "$pid" 30
  echo "status=$st" > status
}

damagedword() {
  local d; d=$(newdir damagedword)
  damagedrecord "$d" || { fail "damagedword: the first start saved no default.cfg"; return; }
  timeout -s KILL 300 xvfb-run -a -s "-screen 0 640x480x24" bash -c "$(declare -f waitline waituntil waitend shows screenshows framesafter servermenu)
    zornac=\"$zornac\" grab=\"$grab\" closewindow=\"$closewindow\" sendkey=\"$sendkey\" swapcount=\"$swapcount\"
    servermenu \"$d\"" > /dev/null 2>&1
  cp "$d/servermenu.png" "$out/zornac_text_damagedword_servermenu.png" 2>/dev/null
  [ "$(cat "$d/step" 2>/dev/null)" = "ran on" ] ||
    fail "damagedword: got no further than \"$(cat "$d/step" 2>/dev/null || echo starting)\""
  grep -q '^status=0$' "$d/status" 2>/dev/null || fail "damagedword: zornac did not end with status 0 ($(cat "$d/status" 2>/dev/null))"
  grep -q '^config: teamalloc holds a byte outside printable ASCII, using manual$' "$d/debug.out" ||
    fail "damagedword: the damaged word was not logged"
}

# One player of scenario 2 in the directory $2: its client joins the server
# on port $3 (whose log is $5). The talker ($1 = talk) waits until the other
# player (in $4) has joined, types '[' and 60 W, looks at its prompt and
# sends the line; the listener waits for the server to relay it and looks at
# its message line, then says it is done. The last step reached is left in
# step.
player() {
  local role=$1 d=$2 port=$3 other=$4 serverlog=$5 pid i
  cd "$d" || return
  "$zornac" -connect 127.0.0.1 -port "$port" > zornac.out 2>&1 & pid=$!
  # The prompt's line stands at rows 51-61 of the window, the newest
  # message line at rows 21-31; a line cut at the right edge ends inside
  # column 637. Each line's two ends are read from one picture. A name tag
  # stands near the middle, never at the ends of these rows, and no marker
  # or other HUD line is white or yellow there. The message line carries
  # the HUD's dark edge and counts as text, which a yellow glow of the arena
  # behind it does not; the prompt has no edge and counts as plain white.
  waitline debug.out '^receiving names$' 120 && echo joined > step &&
    if [ "$role" = talk ]; then
      waitline "$other/step" '^joined$' 120 && "$sendkey" VUVAVERI bracketleft &&
        for i in $(seq 60); do "$sendkey" VUVAVERI W || return; done && echo typed > step &&
        screenshows 30 prompt white 20 0 49 24 63 white 20 600 49 640 63 &&
        echo prompted > step && "$sendkey" VUVAVERI Return && echo sent > step &&
        # Stays in the battle while the other looks: its leaving would push
        # the line up to the older message row.
        waitline "$other/done" . 120
    else
      waitline "$serverlog" '^forwarding all talk event' 120 && echo relayed > step &&
        screenshows 30 heard yellowtext 20 0 19 24 33 yellowtext 20 600 19 640 33 &&
        echo heard > step
      echo done > done
    fi
  "$closewindow" VUVAVERI || kill "$pid"
  waitend "$pid" 30
  echo "status=$st" > status
}

widechat() {
  local d0 port server a b who d role other zornadpid
  d0=$(newdir widechat-server)
  port=
  for try in 1 2 3 4 5; do
    port=$((20000 + RANDOM % 40000))
    (cd "$d0" && exec timeout -s KILL 600 "$zornad" -port $port -nometa > zornad.log 2>&1) &
    server=$!
    waitline "$d0/zornad.log" 'Up and happy\|Address already in use\|rror' 30
    grep -q 'Up and happy' "$d0/zornad.log" && break
    kill $server 2>/dev/null; wait $server 2>/dev/null; port=
  done
  [ -n "$port" ] || { fail "widechat: zornad did not start: $(cat "$d0/zornad.log")"; return; }
  a=$(newdir widechat-talker) b=$(newdir widechat-listener)
  for who in talker listener; do
    if [ $who = talker ]; then d=$a role=talk other=$b; else d=$b role=listen other=$a; fi
    timeout -s KILL 400 xvfb-run -a -s "-screen 0 640x480x24" bash -c "$(declare -f waitline waituntil waitend shows screenshows player)
      zornac=\"$zornac\" grab=\"$grab\" closewindow=\"$closewindow\" sendkey=\"$sendkey\"
      player $role \"$d\" $port \"$other\" \"$d0/zornad.log\"" > /dev/null 2>&1 &
    eval "run_$who=\$!"
  done
  wait "$run_talker" "$run_listener"
  zornadpid=$(cat "/proc/$server/task/$server/children" 2>/dev/null)
  [ -n "$zornadpid" ] && kill -TERM $zornadpid
  wait $server 2>/dev/null
  cp "$a/prompt.png" "$out/zornac_text_widechat_prompt.png" 2>/dev/null
  cp "$b/heard.png" "$out/zornac_text_widechat_heard.png" 2>/dev/null
  [ "$(cat "$a/step" 2>/dev/null)" = sent ] ||
    fail "widechat: the talker got no further than \"$(cat "$a/step" 2>/dev/null || echo starting)\""
  [ "$(cat "$b/step" 2>/dev/null)" = heard ] ||
    fail "widechat: the listener got no further than \"$(cat "$b/step" 2>/dev/null || echo starting)\""
  for d in "$a" "$b"; do
    grep -q '^status=0$' "$d/status" 2>/dev/null || fail "widechat: zornac in ${d##*/} did not end with status 0"
  done
}

mkdir -p "$out"
damagedword & one=$!
widechat & two=$!
wait $one $two
finish "zornac text: a damaged server word is replaced and the server menu shows; a 60-W chat line shows cut at the right edge on both clients (grabs in $out)"
