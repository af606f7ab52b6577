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
#
# The backend and the watcher are started from a subshell that ends at once, so neither is a
# child of the game this script becomes: a backend that dies is reaped by the system, never
# left a zombie that looks alive. A run joins the recorded backend only when it runs, is not a
# zombie and accepts connections on its port; otherwise it starts a new one. The new one takes
# the port of the last one (play-port), so the games that lost their backend reach it again
# with the address they were given ("try again" on the game's connection box); the secrets and
# the certificate authority live in the data folder and stay the same.
#
# Each backend started here writes backend.log; the logs of the last few before it are kept as
# backend.log.1 (the one just before) to backend.log.5, so the log of a backend that died (the
# reason it died) survives the start of the next ones, and the folder stays bounded.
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
kept_logs=5

for tool in flock setsid timeout; do
  command -v "$tool" >/dev/null || { echo "play: $tool is missing (util-linux, coreutils)" >&2; exit 1; }
done
[ -x "$backend_bin" ] || { echo "play: $backend_bin is not built" >&2; exit 1; }

exec 8>>"$data/play.lock" 9>>"$data/play-users.lock"
flock 8

# The recorded backend is this script's when its pid runs brobs-backend on this data folder
# and is neither a zombie (dead, not yet reaped) nor stopped.
is_backend() {
  local pid=${1:-} state
  [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = brobs-backend ] || return 1
  read -r _ _ state _ <"/proc/$pid/stat" 2>/dev/null || return 1
  case "$state" in R | S | D) ;; *) return 1 ;; esac
  tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | grep -qxF -- "$data"
}
# A process runs (it is not a zombie).
is_running() {
  local state
  [ -n "${1:-}" ] && read -r _ _ state _ <"/proc/$1/stat" 2>/dev/null && [ "$state" != Z ]
}
# Stops the backend PID (SIGTERM, SIGKILL after 10 s) and returns once it is gone, so that its
# data folder and its port are free.
stop_backend() {
  kill "$1" 2>/dev/null || true
  for _ in $(seq 1 100); do is_backend "$1" || break; sleep 0.1; done
  is_backend "$1" && kill -9 "$1" 2>/dev/null
  for _ in $(seq 1 50); do is_running "$1" || break; sleep 0.1; done
}
# Something accepts connections at the address (wss://HOST:PORT/...).
is_serving() {
  local hostport=${1#wss://}
  hostport=${hostport%%/*}
  timeout 3 bash -c 'exec 3<>"/dev/tcp/$1/$2"' serving "${hostport%:*}" "${hostport##*:}" 2>/dev/null
}

pid='' url='' ca='' secret_file='' watcher=''
if [ -s "$session" ]; then
  { read -r pid; read -r url; read -r ca; read -r secret_file; read -r watcher; } <"$session" || true
fi

start_watcher() {
  # Waits until no game of `make play` runs, then stops the backend, under play.lock.
  watcher=$(setsid bash -c "$(declare -f is_backend is_running stop_backend)"'
    data=$1 pid=$2
    exec 8>>"$data/play.lock" 9>>"$data/play-users.lock"
    while is_backend "$pid"; do
      flock -x 9; flock -u 9
      flock -x 8
      if flock -xn 9; then
        is_backend "$pid" && stop_backend "$pid"
        [ "$(head -n 1 "$data/play-session" 2>/dev/null)" = "$pid" ] && rm -f "$data/play-session"
        exit 0
      fi
      flock -u 8
    done
    [ "$(head -n 1 "$data/play-session" 2>/dev/null)" = "$pid" ] && rm -f "$data/play-session"
  ' play-watcher "$data" "$pid" </dev/null >/dev/null 2>&1 8>&- 9>&- & echo $!)
}

write_session() {
  printf '%s\n' "$pid" "$url" "$ca" "$secret_file" "$watcher" >"$session.tmp"
  mv -f "$session.tmp" "$session"
}

# The last backend's log becomes backend.log.1, the older ones move one place up and the oldest
# kept goes.
keep_last_log() {
  [ -e "$log" ] || return 0
  for ((n = kept_logs - 1; n >= 1; n--)); do
    [ -e "$log.$n" ] && mv -f "$log.$n" "$log.$((n + 1))"
  done
  mv -f "$log" "$log.1"
}

# start_backend PORT: a backend on that port (0: any free one); true once it listens, false
# when it stopped at its start. Its output goes after that of a start tried before it in this
# run (a port found taken), so the log tells both.
start_backend() {
  rm -f "$settings"
  pid=$(setsid "$backend_bin" --data-dir "$data" --port "$1" --dev </dev/null >>"$log" 2>&1 8>&- 9>&- & echo $!)
  for _ in $(seq 1 $((wait_seconds * 10))); do
    if [ -s "$settings" ] && grep -q '"caFile"' "$settings"; then return 0; fi
    is_running "$pid" || return 1
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  echo "play: the backend was not listening after ${wait_seconds}s; see $log" >&2
  exit 1
}

if is_backend "$pid" && is_serving "$url"; then
  if ! is_running "$watcher"; then
    start_watcher
    write_session
  fi
  echo "play: joining the backend at $url (log: $log)"
else
  # A backend of this folder that runs but does not answer is stopped: the new one needs the
  # folder (its lock) and the port.
  if is_backend "$pid"; then
    echo "play: the backend $pid does not answer at $url; starting a new one" >&2
    stop_backend "$pid"
  elif [ -n "$pid" ]; then
    # Recorded but gone: it was not stopped by its watcher (a crash, a kill).
    echo "play: the backend $pid ended without being stopped; its log is kept as $log.1" >&2
  fi
  keep_last_log
  # Whatever an earlier run left is stale: the settings file is read only once this run's
  # backend has written it anew.
  rm -f "$session"
  port=$(cat "$data/play-port" 2>/dev/null || true)
  [[ "$port" =~ ^[0-9]+$ ]] || port=0
  if ! start_backend "$port" && [ "$port" != 0 ] && grep -q "Address already in use" "$log"; then
    # Something else holds the last port now: any free one.
    echo "play: port $port is taken; the backend takes another (games started before cannot follow it)" >&2
    start_backend 0 || true
  fi
  if ! is_running "$pid"; then
    echo "play: the backend stopped at its start:" >&2
    tail -n 5 "$log" >&2
    exit 1
  fi
  field() { sed -n "s/^ *\"$1\": *\"\{0,1\}\([^\",]*\)\"\{0,1\},\{0,1\}\$/\1/p" "$settings" | head -n 1; }
  url=$(field url)
  ca=$(field caFile)
  secret_file=$(field appSecretFile)
  field port >"$data/play-port"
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
