#!/usr/bin/env bash
# `make play` twice, the way two people start it in two terminals, on a loaded machine:
# every run must reach the game with the settings of the backend that is running now (never
# an earlier run's), a run started while another game runs must join that game's backend,
# and the backend must end with the last game. The game is the real one (headless, a few
# frames) behind a recorder that checks what it was given, and that neither the backend nor
# its watcher is its child (tests/window/PlayScriptTest kills the backend under a running
# game). Every backend started keeps the logs of the five before it (backend.log.1 to .5).
#
# Then two players: two real games in windows on an Xvfb of the check's own, started at once
# by `make play` under one user. The first holds the user's data folder, so the second plays
# from the folder beside it; each folder holds another stored guest, and both must reach the
# hub signed in and stay there (a session ended by the other game's sign-in goes back through
# the login screen).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${BUILD:-build}")
for exe in brobs brobs-backend; do
  [ -x "$build/$exe" ] || { echo "play check: $build/$exe is not built" >&2; exit 1; }
done

work=$(mktemp -d)
data="$work/backend"
load_pids=()
xvfb_pid=''
game_pids=()
cleanup() {
  for p in "${load_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${game_pids[@]}"; do pkill -TERM -P "$p" 2>/dev/null || true; kill "$p" 2>/dev/null || true; done
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  if [ -s "$data/play-session" ]; then
    { read -r bpid; read -r _; read -r _; read -r _; read -r wpid; } <"$data/play-session" || true
    kill "${wpid:-}" "${bpid:-}" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "play check: $*" >&2; exit 1; }

# The recorder: checks the address, CA file and secret it was given against the backend
# that runs now, holds the game "open" for a while, then runs the real game headless.
cat >"$work/game" <<'REC'
#!/usr/bin/env bash
set -euo pipefail
out=$1; shift
url='' ca=''
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[$i]}" in
    --backend-url) url=${args[$((i + 1))]} ;;
    --ca-file) ca=${args[$((i + 1))]} ;;
  esac
done
now=$(sed -n 's/^ *"url": *"\([^"]*\)".*/\1/p' "$PLAY_DATA/client-settings.json")
port=${url#wss://*:}; port=${port%%/*}
{
  echo "url=$url"
  [ "$url" = "$now" ] && echo "current=yes" || echo "current=no ($now)"
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && echo "listening=yes" || echo "listening=no"
  [ -s "$ca" ] && echo "ca=yes" || echo "ca=no"
  [ "$BROBS_APP_SECRET" = "$(cat "$PLAY_DATA/app-secret")" ] && echo "secret=yes" || echo "secret=no"
  # A backend that dies must not stay the game's zombie, which looks alive while the game runs.
  # (Read from /proc in the shell itself: a command run to look would be a child too.)
  children=''
  for stat in /proc/[0-9]*/stat; do
    read -r line <"$stat" 2>/dev/null || continue
    fields=(${line##*) })
    [ "${fields[1]}" = $$ ] && children+=" ${line%% *}"
  done
  [ -z "$children" ] && echo "detached=yes" || echo "detached=no (children:$children)"
} >"$out.tmp"
mv "$out.tmp" "$out"
sleep "${PLAY_HOLD:-0}"
XDG_DATA_HOME="$PLAY_GAME_DATA" "$PLAY_REAL_GAME" "$@" --headless --frames 30
echo "game=ok" >>"$out"
REC
chmod +x "$work/game"

export BROBS_BACKEND_DATA_DIR="$data" PLAY_DATA="$data" PLAY_REAL_GAME="$build/brobs" PLAY_GAME_DATA="$work/game-data"

# run NAME HOLD_SECONDS: one `make play` in the background (its pid in $last), whose game
# records into $work/NAME (the recorder gets that file through a small wrapper).
last=''
run() {
  printf '#!/usr/bin/env bash\nexec "%s" "%s" "$@"\n' "$work/game" "$work/$1" >"$work/game-$1"
  chmod +x "$work/game-$1"
  PLAY_HOLD=$2 BROBS_PLAY_GAME="$work/game-$1" bash scripts/play.sh "$build" >"$work/$1.log" 2>&1 &
  last=$!
}
expect_run() {  # expect_run NAME PID: the run ended well and its game had the current settings
  wait "$2" || { cat "$work/$1.log" >&2; fail "run $1 failed"; }
  for fact in current=yes listening=yes ca=yes secret=yes detached=yes game=ok; do
    grep -qx "$fact" "$work/$1" || { cat "$work/$1" "$work/$1.log" >&2; fail "run $1: expected $fact"; }
  done
}
backend_pid() { head -n 1 "$data/play-session" 2>/dev/null || true; }
expect_backend_gone() {
  local pid=$1
  for _ in $(seq 1 150); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  fail "the backend ($pid) still runs after the last game ended"
}

# A loaded machine: one busy loop a core while the runs start.
for _ in $(seq 1 "$(nproc)"); do
  (while :; do :; done) &
  load_pids+=($!)
done

# Logs of earlier backends, as an older run left them: each start keeps the last five.
mkdir -p "$data"
echo old-0 >"$data/backend.log"
for n in 1 2 3 4 5; do echo "old-$n" >"$data/backend.log.$n"; done

for round in 1 2 3; do
  # Two runs in a row: each starts its own backend, on the settings it wrote.
  run "seq$round" 0
  expect_run "seq$round" "$last"
  grep -q "started the backend" "$work/seq$round.log" || fail "run seq$round did not start a backend"
done

# Two games at once: the second joins the first's backend; the backend outlives the first
# game while the second runs, and ends with it.
run first 2
p1=$last
for _ in $(seq 1 300); do [ -s "$work/first" ] && break; sleep 0.1; done
[ -s "$work/first" ] || fail "the first game was not reached"
backend=$(backend_pid)
run second 3
p2=$last
expect_run first "$p1"
kill -0 "$backend" 2>/dev/null || fail "the backend ended with the first game while the second ran"
expect_run second "$p2"
grep -q "joining the backend" "$work/second.log" || { cat "$work/second.log" >&2; fail "the second run did not join"; }
[ "$(sed -n 's/^url=//p' "$work/first")" = "$(sed -n 's/^url=//p' "$work/second")" ] || fail "two backends for two games"
expect_backend_gone "$backend"
echo "play check: sequential and overlapping runs reached the game with the running backend's settings"
# Four backends started (three in a row, then the one both games shared): each moved the logs
# one place up, the last five kept, the oldest gone.
for n in 1 2 3; do
  grep -q "listening on" "$data/backend.log.$n" || fail "backend.log.$n is not the log of a backend of this check"
done
grep -q "listening on" "$data/backend.log" || fail "backend.log is not the last backend's"
[ "$(cat "$data/backend.log.4")" = old-0 ] && [ "$(cat "$data/backend.log.5")" = old-1 ] ||
  fail "the logs of earlier backends did not move up: $(head -qn 1 "$data"/backend.log.[45] | tr '\n' ' ')"
[ ! -e "$data/backend.log.6" ] || fail "more than five earlier logs kept"
echo "play check: every start kept the last five backends' logs"

# --- Two players: the busy loops end first (real windows on the real clock).
for p in "${load_pids[@]}"; do kill "$p" 2>/dev/null || true; done
load_pids=()
command -v Xvfb >/dev/null || fail "Xvfb is missing (scripts/setup.sh installs it)"
# -noreset: an X server that resets when its last client leaves refuses connections meanwhile.
exec 7< <(Xvfb -displayfd 1 -noreset -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null)
xvfb_pid=$!
read -r -t 15 display_number <&7 || fail "Xvfb did not start"
xdg="$work/xdg"
seed() {  # seed FOLDER GUEST_ID: a player who has played the tutorial and signs in as that guest
  mkdir -p "$xdg/$1/store"
  printf '{"lang2":"en","tuto_step":5,"login_type":"guest","login_id":"%s","login_os":"IOS"}' "$2" \
    >"$xdg/$1/store/VX_SO_1_0_0.json"
}
seed brobs play-check-guest-one
seed brobs-2 play-check-guest-two
for n in 1 2; do
  DISPLAY=":$display_number" SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$xdg" BROBS_PLAY_GAME="$build/brobs" \
    bash scripts/play.sh "$build" >"$work/player$n.log" 2>&1 &
  game_pids+=($!)
done
# Each game reaches the hub ("Home" in its analytics log) from its own folder.
home() {
  local n
  n=$(grep -c '"name":"Home"' "$xdg/$1/analytics.log" 2>/dev/null) || true
  echo "${n:-0}"
}
for _ in $(seq 1 600); do
  [ "$(home brobs)" -ge 1 ] && [ "$(home brobs-2)" -ge 1 ] && break
  sleep 0.1
done
for f in brobs brobs-2; do
  [ "$(home "$f")" -ge 1 ] || { cat "$work"/player*.log >&2; fail "the game of $f did not reach the hub"; }
done
# Both stay signed in: no game goes back through the login screen after its hub.
sleep 8
for f in brobs brobs-2; do
  after=$(sed -n '/"name":"Home"/,$p' "$xdg/$f/analytics.log" | grep -c '"name":"Login"\|"name":"AppStart"' || true)
  [ "$after" -eq 0 ] || { cat "$xdg/$f/analytics.log" >&2; fail "the game of $f left the hub (its session ended)"; }
  for p in "${game_pids[@]}"; do kill -0 "$p" 2>/dev/null || fail "a game stopped while both should play"; done
done
grep -q "joining the backend" "$work/player1.log" "$work/player2.log" || fail "the two games did not share one backend"
echo "play check: two games of one user played as two players from two data folders, both signed in"
