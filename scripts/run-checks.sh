#!/usr/bin/env bash
# Runs every check of scripts/checks/ at once (make test, before CTest) and prints each one's
# output whole, in name order, once all have ended; fails when any failed. Most checks build
# a small configuration of their own (the core for other compilers, the fuzz targets), which
# keeps few cores busy, or run a game on the real clock (play.sh): side by side they take
# about the time of the longest instead of the sum. BUILD names the main build folder.
set -uo pipefail
cd "$(dirname "$0")/.."
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
checks=(scripts/checks/*.sh)
pids=()
for s in "${checks[@]}"; do
  name=$(basename "$s" .sh)
  (
    start=$SECONDS
    bash "$s" >"$out/$name.log" 2>&1
    rc=$?
    echo "$rc $((SECONDS - start))" >"$out/$name.status"
  ) &
  pids+=($!)
done
wait "${pids[@]}"
failed=()
for s in "${checks[@]}"; do
  name=$(basename "$s" .sh)
  read -r rc took <"$out/$name.status" 2>/dev/null || { rc=1 took=?; }
  echo "== $s (${took} s)"
  cat "$out/$name.log"
  [ "$rc" = 0 ] || failed+=("$name")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "checks failed: ${failed[*]}" >&2
  exit 1
fi
