#!/usr/bin/env bash
# A network battle ends when its time runs out. Two real clients join a real
# zornad whose level lasts seconds (ZORNA_TIMELIMIT); when it runs out, both
# show the battle results: each one's log says so, and its screen (grabbed
# under its own Xvfb) shows the results screen and then its red "Press Space
# to Re-Engage". The first player presses Space: both fly the next level (the
# results gone from the screen, the HUD back), and that level ends on its
# time limit too, back on the results. Then the server dies: each client
# leaves the results for the flight, alone (the results gone, the HUD back).
# Usage: zornac_endcombat.sh ZORNAC ZORNAD GRABSCREEN CLOSEWINDOW SENDKEY DATADIR OUTDIR
# The grabs are left in OUTDIR, as zornac_endcombat_<player>_<what>.png.
set -uo pipefail
zornac=$1 zornad=$2 grab=$3 closewindow=$4 sendkey=$5 data=$6 out=$7
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export INTRO_MOVIE=none ALSOFT_DRIVERS=null
source "$(dirname "$0")/waits.sh"
# The level's length, cs. Each join starts the level again; a client that
# joined long before the other may see a level of its own end first, so the
# players count the ends that come after both joins.
limit=2000
ended='^Tavik/net: got between levels call$'
started='^Tavik/net: got new level starty thing$'

# What the screens show, each a layout: lines of "COLOUR MIN MAX LEFT TOP
# RIGHT BOTTOM", a box (columns and rows of the 640 x 480 window at the
# screen's corner) that holds from MIN to MAX pixels of COLOUR (grabscreen's
# colours: "whitetext" counts white glyphs on a dark edge or background).
# The results screen, as two pilots make it: the title "Battle Results" at
# rows 175-182 (the top of the "Server" line under it in the box too), and
# the cyan column heads at rows 205-212, each on the cleared screen. In
# flight another pilot's white name tag may stand where the title does, and
# a bright surface of the scene may be white there; but no tag, marker or
# HUD line is cyan text, so the two together are the results screen's alone.
results='whitetext 150 400 260 170 380 192
cyantext 150 600 190 200 470 218'
# Its red prompt, at rows 287-305, on that screen: the prompt pulses, so a
# grab sees it when it is bright. In flight a red team's HUD is red there.
prompt="red 150 99999 200 284 440 308
$results"
# The flight: the HUD's white score read-out, each glyph on its dark edge,
# in the lowest 35 rows from column 560. The white flash of entering flight,
# which covers it all, is more than the upper bound, and fades within half a
# second.
hud='whitetext 30 1800 550 440 640 480'
# And no title left over the flight: few white pixels in the title's box.
# Left over, the title alone makes 166 there (198 with the top of the
# "Server" line), whatever lies behind it; its glyphs have no dark edge, so
# over a lit wall the text count misses them (0 on a blue wall, 166 on a
# dark one), and plain white is counted. Another pilot's white name tag
# there makes 67. The bound lies halfway between the two, 48 pixels above
# the tag and 51 below the title: a tag that a longer name made wider, or a
# title partly covered, is still told from the other.
notitle='white 0 115 260 170 380 192'
flight="$hud
$notitle"

# Grabs the screen as $1.png once and judges that one picture: 0 when it
# shows the layout $2 (each of its boxes holds what the box asks) and, when
# $3 is given, not the layout $3.
shows() {
  local boxes=() bounds=() counts out c min max l t r b i shown=0 also=0 n
  n=$(grep -c . <<< "$2")
  while read -r c min max l t r b; do
    [ -n "$c" ] && boxes+=("$c" "$l" "$t" "$r" "$b") && bounds+=("$min $max")
  done <<< "$2${3:+
$3}"
  out=$("$grab" "$1.png" "${boxes[@]}") || return 1
  read -ra counts <<< "$out"
  [ ${#counts[@]} = ${#bounds[@]} ] || return 1
  for i in "${!bounds[@]}"; do
    read -r min max <<< "${bounds[i]}"
    ((counts[i] >= min && counts[i] <= max)) || continue
    if ((i < n)); then shown=$((shown + 1)); else also=$((also + 1)); fi
  done
  ((shown == n)) && { [ -z "${3-}" ] || ((also < ${#bounds[@]} - n)); }
}

# Grabs the screen for up to $1 s until it shows what `shows` $2-$4 asks. 1
# when it never did.
screenshows() {
  waituntil "$1" shows "${@:2}"
}

# One player's run in the directory $2: its client joins the server on port
# $3 (whose log is $5) for team option $6 (team $6 - 1: the results show each
# pilot in its team's colour), reaches the results, and either presses
# Space ($1 = space, once the other player, in the directory $4, has seen its
# own prompt) or waits for the other's; then flies, reaches the results
# again, and once the server is gone ($work/gone) flies on. The last step it
# reached is left in $2/step, its client's end in $2/status.
player() {
  local role=$1 d=$2 port=$3 other=$4 serverlog=$5 team=$6 pid before
  cd "$d" || return
  "$zornac" -connect 127.0.0.1 -port "$port" -teamnum "$team" > zornac.out 2>&1 & pid=$!
  waitline debug.out '^receiving names$' 120 && echo joined > step &&
    waitline "$serverlog" '^received ship type .* number [12]$' 120 2 &&
    { before=$(grep -c "$ended" debug.out); [ -n "$before" ]; } &&
    waitline debug.out "$ended" $((limit / 100 + 60)) $((before + 1)) && echo ended > step &&
    screenshows 60 results "$results" && echo results > step &&
    screenshows 60 prompt "$prompt" && echo prompted > step &&
    if [ "$role" = space ]; then
      waitline "$other/step" '^prompted$' 120 && "$sendkey" VUVAVERI space && echo pressed > step
    fi &&
    waitline debug.out "$started" 60 && echo started > step &&
    screenshows 30 flight "$flight" "$results" && echo flying > step &&
    waitline debug.out "$ended" $((limit / 100 + 60)) $((before + 2)) && echo "ended again" > step &&
    screenshows 60 again "$results" && echo "results again" > step &&
    waitline ../gone '^gone$' 120 &&
    screenshows 30 lost "$flight" "$results" && echo "flying alone" > step
  "$closewindow" VUVAVERI || kill "$pid"
  waitend "$pid" 30
  echo "status=$st" > status
}

# The server, on a port that was free (another try when it was taken).
d0=$(newdir server)
port=
for try in 1 2 3 4 5; do
  port=$((20000 + RANDOM % 40000))
  (cd "$d0" && ZORNA_TIMELIMIT=$limit exec timeout -s KILL 900 "$zornad" -port $port -nometa > zornad.log 2>&1) &
  server=$!
  waitline "$d0/zornad.log" 'Up and happy\|Address already in use\|rror' 30
  grep -q 'Up and happy' "$d0/zornad.log" && break
  kill $server 2>/dev/null; wait $server 2>/dev/null; port=
done
[ -n "$port" ] || { fail "zornad did not start: $(cat "$d0/zornad.log")"; finish ""; }

a=$(newdir alpha) b=$(newdir bravo)
for who in alpha bravo; do
  if [ $who = alpha ]; then d=$a role=space other=$b team=2; else d=$b role=wait other=$a team=3; fi
  timeout -s KILL 600 xvfb-run -a -s "-screen 0 640x480x24" bash -c "$(declare -f waitline waituntil waitend shows screenshows player)
    $(declare -p results prompt flight)
    zornac=\"$zornac\" grab=\"$grab\" closewindow=\"$closewindow\" sendkey=\"$sendkey\" limit=$limit
    ended='$ended' started='$started'
    player $role \"$d\" $port \"$other\" \"$d0/zornad.log\" $team" > /dev/null 2>&1 &
  eval "run_$who=\$!"
done
# The server dies (killed, no word to anyone) once both players look at the
# second results, or once either player has given up.
both() { grep -qx 'results again' "$a/step" 2>/dev/null && grep -qx 'results again' "$b/step" 2>/dev/null; }
over() { ! kill -0 "$run_alpha" 2>/dev/null || ! kill -0 "$run_bravo" 2>/dev/null; }
waituntil 600 eval 'both || over'
zornadpid=$(cat "/proc/$server/task/$server/children" 2>/dev/null)
[ -n "$zornadpid" ] && kill -KILL $zornadpid
kill -TERM $server 2>/dev/null
wait $server 2>/dev/null
echo gone > "$work/gone"
wait "$run_alpha" "$run_bravo"

mkdir -p "$out"
for who in alpha bravo; do
  d=$work/$who
  for shot in results prompt flight again lost; do
    [ -f "$d/$shot.png" ] && cp "$d/$shot.png" "$out/zornac_endcombat_${who}_$shot.png"
  done
  step=$(cat "$d/step" 2>/dev/null)
  [ "$step" = "flying alone" ] || fail "$who: got no further than \"${step:-starting}\""
  grep -q '^status=0$' "$d/status" 2>/dev/null || fail "$who: zornac did not end with status 0"
done
[ "$(grep -c 'forwarding continue combat packet' "$d0/zornad.log")" = 1 ] ||
  fail "the server did not relay one request to go on"
finish "zornac endcombat: both players saw the results twice, flew between, and flew on when the server died (grabs in $out)"
