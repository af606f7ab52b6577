#!/usr/bin/env bash
# The transport (src/wss) and the local backend (server/) compiled by clang++ as well, with the
# build's own options and warnings as errors, so that an error that only clang reports (an
# unused private field, ...) cannot hide until the fuzz build. Syntax and semantic checks only
# (-fsyntax-only): no code is generated, so it takes seconds, not minutes.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD:-build}
jobs=${JOBS:-$(nproc)}
clang=${CLANGXX:-clang++}
if ! command -v "$clang" >/dev/null; then
  echo "clang: $clang is missing (scripts/setup.sh installs it)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# One command a line: the build's command for each source of the two folders, run by clang++
# with the options that only g++ knows or that write files taken out.
python3 - "$build" "$clang" >"$work/commands" <<'PY'
import json, os, shlex, sys
build, clang = sys.argv[1], sys.argv[2]
root = os.getcwd()
with open(os.path.join(build, "compile_commands.json")) as f:
    entries = json.load(f)
for e in entries:
    rel = os.path.relpath(e["file"], root)
    if not (rel.startswith("server/") or rel.startswith("src/wss/")):
        continue
    args = shlex.split(e.get("command") or " ".join(shlex.quote(a) for a in e["arguments"]))
    out = [clang, "-fsyntax-only", "-Wno-unknown-warning-option"]
    skip = 0
    for a in args[1:]:
        if skip:
            skip -= 1
            continue
        if a in ("-o", "-MF", "-MT", "-MQ"):
            skip = 1
            continue
        if a in ("-c", "-MD", "-MMD") or a.startswith("-fsanitize") or a.startswith("-g"):
            continue
        out.append(a)
    # Last, so that the strict set's -Wconversion does not bring it back: clang counts sign
    # conversions under -Wconversion, g++ does not, and the build leaves them out.
    out.append("-Wno-sign-conversion")
    print("cd %s && %s" % (shlex.quote(e["directory"]), " ".join(shlex.quote(a) for a in out)))
PY
count=$(wc -l <"$work/commands")
if [ "$count" -eq 0 ]; then
  echo "clang: no source of server/ or src/wss in $build/compile_commands.json" >&2
  exit 1
fi
# Each command runs from a script of its own; its messages are shown when it fails.
n=0
while IFS= read -r cmd; do
  n=$((n + 1))
  printf '%s\n' "$cmd" >"$work/$n.sh"
done <"$work/commands"
seq 1 "$n" | xargs -P "$jobs" -I{} sh -c 'bash "$0/{}.sh" >"$0/{}.log" 2>&1 || echo {} >>"$0/failed"' "$work"
if [ -s "$work/failed" ]; then
  for i in $(sort -n "$work/failed"); do
    grep -o '[^ ]*\.cpp' "$work/$i.sh" | tail -1
    head -40 "$work/$i.log"
  done
  echo "clang: $(wc -l <"$work/failed") of $count units of server/ and src/wss do not compile under clang++" >&2
  exit 1
fi
echo "clang: $count units of server/ and src/wss compile under clang++"
