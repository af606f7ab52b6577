#!/usr/bin/env bash
# Runs the game against the local backend. The first `make play` starts the backend; one
# started meanwhile (another terminal, same user) finds that backend and joins it, so two
# windows can play each other through one backend. The backend ends when the last game
# started this way ends (a small watcher, detached like the backend, takes care of it).
# Each game holds its own data folder (the game itself takes the next free one beside the
# user's), so two windows are two players. Extra arguments go to the game.
#
# Locks in the backend's data folder (flock):
#   play.lock        held while a run decides to start or join, and while the watcher stops
#                    the backend, so that no run joins a backend that is going away;
#   play-users.lock  held shared by every running game; the watcher waits for it alone.
# play-session holds the running backend's pid, address, CA file, secret file and watcher
# pid; it is written only once that backend listens, so no run reads an older run's data.
set -euo pipefail
build=${1:-build-release}
shift || true
game=${BROBS_PLAY_GAME:-$build/brobs}  # scripts/checks/play.sh puts a recorder in its place
backend_bin="$build/brobs-backend"

data="${BROBS_BACKEND_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/brobs-backend}"
mkdir -p "$data"
log="$data/backend.log"
session="$data/play-session"
settings="$data/client-settings.json"
wait_seconds=${BROBS_PLAY_WAIT:-60}

for tool in flock setsid; do
  command -v "$tool" >/dev/null || { echo "play: $tool is missing (util-linux)" >&2; exit 1; }
done
[ -x "$backend_bin" ] || { echo "play: $backend_bin is not built" >&2; exit 1; }

exec 8>>"$data/play.lock" 9>>"$data/play-users.lock"
flock 8

# A backend is this script's when its pid is alive and runs brobs-backend.
is_backend() { [ -n "${1:-}" ] && kill -0 "$1" 2>/dev/null && [ "$(cat "/proc/$1/comm" 2>/dev/null)" = brobs-backend ]; }
is_alive() { [ -n "${1:-}" ] && kill -0 "$1" 2>/dev/null; }

pid='' url='' ca='' secret_file='' watcher=''
if [ -s "$session" ]; then
  { read -r pid; read -r url; read -r ca; read -r secret_file; read -r watcher; } <"$session" || true
fi

start_watcher() {
  # Waits until no game of `make play` runs, then stops the backend, under play.lock.
  setsid bash -c '
    data=$1 pid=$2
    exec 8>>"$data/play.lock" 9>>"$data/play-users.lock"
    while kill -0 "$pid" 2>/dev/null; do
      flock -x 9; flock -u 9
      flock -x 8
      if flock -xn 9; then
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
        [ "$(head -n 1 "$data/play-session" 2>/dev/null)" = "$pid" ] && rm -f "$data/play-session"
        exit 0
      fi
      flock -u 8
    done
    [ "$(head -n 1 "$data/play-session" 2>/dev/null)" = "$pid" ] && rm -f "$data/play-session"
  ' play-watcher "$data" "$pid" </dev/null >/dev/null 2>&1 8>&- 9>&- &
  watcher=$!
}

write_session() {
  printf '%s\n' "$pid" "$url" "$ca" "$secret_file" "$watcher" >"$session.tmp"
  mv -f "$session.tmp" "$session"
}

if is_backend "$pid"; then
  if ! is_alive "$watcher"; then
    start_watcher
    write_session
  fi
  echo "play: joining the backend at $url (log: $log)"
else
  # Whatever an earlier run left is stale: the settings file is read only once this run's
  # backend has written it anew.
  rm -f "$session" "$settings"
  setsid "$backend_bin" --data-dir "$data" --port 0 --dev </dev/null >"$log" 2>&1 8>&- 9>&- &
  pid=$!
  ready=''
  for _ in $(seq 1 $((wait_seconds * 10))); do
    if [ -s "$settings" ] && grep -q '"caFile"' "$settings"; then ready=1; break; fi
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "play: the backend stopped at its start:" >&2
      tail -n 5 "$log" >&2
      exit 1
    fi
    sleep 0.1
  done
  if [ -z "$ready" ]; then
    kill "$pid" 2>/dev/null || true
    echo "play: the backend was not listening after ${wait_seconds}s; see $log" >&2
    exit 1
  fi
  field() { sed -n "s/^ *\"$1\": *\"\\{0,1\\}\\([^\",]*\\)\"\\{0,1\\},\\{0,1\\}\$/\\1/p" "$settings" | head -n 1; }
  url=$(field url)
  ca=$(field caFile)
  secret_file=$(field appSecretFile)
  start_watcher
  write_session
  echo "play: started the backend at $url (log: $log)"
fi

# This game counts as running from here on; the lock goes with the game's process.
flock -s 9
flock -u 8
exec 8>&-
# The secret travels in the environment, not on the command line where ps shows it.
BROBS_APP_SECRET="$(cat "$secret_file")" exec "$game" --backend-url "$url" --ca-file "$ca" "$@"
