#!/usr/bin/env bash
# Starts the local backend, points the game at it and runs the game; the backend stops
# when the game ends. Extra arguments go to the game.
set -euo pipefail
build=${1:-build-release}
shift || true

data="${BROBS_BACKEND_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/brobs-backend}"
mkdir -p "$data"
log="$data/backend.log"

"$build/brobs-backend" --data-dir "$data" --port 0 --dev >"$log" 2>&1 &
backend=$!
trap 'kill $backend 2>/dev/null || true; wait $backend 2>/dev/null || true' EXIT

# The backend writes its client settings once it listens.
settings="$data/client-settings.json"
for _ in $(seq 1 100); do
  [ -s "$settings" ] && grep -q '"caFile"' "$settings" && break
  kill -0 $backend 2>/dev/null || { echo "play: the backend did not start; see $log" >&2; exit 1; }
  sleep 0.1
done
[ -s "$settings" ] || { echo "play: the backend did not answer in time; see $log" >&2; exit 1; }

field() { sed -n "s/^ *\"$1\": *\"\\{0,1\\}\\([^\",]*\\)\"\\{0,1\\},\\{0,1\\}\$/\\1/p" "$settings" | head -n 1; }
url=$(field url)
ca=$(field caFile)
secret_file=$(field appSecretFile)

echo "play: backend at $url (log: $log)"
# The secret travels in the environment, not on the command line where ps shows it.
BROBS_APP_SECRET="$(cat "$secret_file")" "$build/brobs" --backend-url "$url" --ca-file "$ca" "$@"
