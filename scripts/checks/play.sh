#!/usr/bin/env bash
# `make play` twice, the way two people start it in two terminals, on a loaded machine:
# every run must reach the game with the settings of the backend that is running now (never
# an earlier run's), a run started while another game runs must join that game's backend,
# and the backend must end with the last game. The game is the real one (headless, a few
# frames) behind a recorder that checks what it was given.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${BUILD:-build}")
for exe in brobs brobs-backend; do
  [ -x "$build/$exe" ] || { echo "play check: $build/$exe is not built" >&2; exit 1; }
done

work=$(mktemp -d)
data="$work/backend"
load_pids=()
cleanup() {
  for p in "${load_pids[@]}"; do kill "$p" 2>/dev/null || true; done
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
} >"$out.tmp"
mv "$out.tmp" "$out"
sleep "${PLAY_HOLD:-0}"
"$PLAY_REAL_GAME" "$@" --headless --frames 30 --data-dir "$PLAY_GAME_DATA"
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
  for fact in current=yes listening=yes ca=yes secret=yes game=ok; do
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
