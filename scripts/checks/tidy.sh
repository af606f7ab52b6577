#!/usr/bin/env bash
# clang-tidy (.clang-tidy at the root) on the C++ files this branch changes: those that differ
# from the merge base with main (on main: those of the last commit), committed or not, and the
# new files git would add. A changed header is checked through the source of the same name.
# Each source is checked with its own command from the build's compile_commands.json (a
# source that a test program compiles in a batch, with the batch's command); sources the
# build does not compile (benchmarks, fuzz targets outside their builds) are named and left.
# Nothing to check is not a failure.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD:-build}
jobs=${JOBS:-$(nproc)}
tool=$(command -v clang-tidy-14 || command -v clang-tidy || true)
if [ -z "$tool" ]; then
  echo "tidy: clang-tidy is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi
if [ ! -f "$build/compile_commands.json" ]; then
  echo "tidy: $build/compile_commands.json is missing; configure the build first (make build)" >&2
  exit 1
fi

branch=$(git rev-parse --abbrev-ref HEAD)
if [ "$branch" != main ] && git rev-parse -q --verify main >/dev/null; then
  base=$(git merge-base HEAD main)
elif git rev-parse -q --verify HEAD~1 >/dev/null; then
  base=HEAD~1
else
  echo "tidy: no earlier commit to compare with, nothing to check"
  exit 0
fi
mapfile -t changed < <({
  git diff --name-only --diff-filter=d "$base" -- '*.cpp' '*.h'
  git ls-files -o --exclude-standard -- '*.cpp' '*.h'
} | sort -u)
if [ ${#changed[@]} -eq 0 ]; then
  echo "tidy: no C++ file changed since $(git rev-parse --short "$base"), nothing to check"
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The commands of the changed sources, as clang-tidy reads them: without the test programs'
# precompiled header (g++'s, which clang cannot read) and the warnings made errors (compiler
# warnings are the compilers' business; clang-tidy reports only its own checks).
python3 - "$build" "$work" "${changed[@]}" <<'PY'
import json, os, re, shlex, sys
build, work, changed = sys.argv[1], sys.argv[2], sys.argv[3:]
root = os.getcwd()
with open(os.path.join(build, "compile_commands.json")) as f:
    entries = json.load(f)
by_file = {}
for e in entries:
    path = os.path.normpath(os.path.join(e["directory"], e["file"]))
    by_file[path] = e
    # A batch of sources (CMake's unity build) includes each source by its absolute path.
    if re.search(r"/unity_[0-9]+_cxx\.cxx$", path) and os.path.exists(path):
        with open(path) as u:
            for line in u:
                m = re.match(r'\s*#include\s+"(/[^"]+)"', line)
                if m:
                    by_file.setdefault(os.path.normpath(m.group(1)), dict(e, file=m.group(1), unity=path))
sources, skipped = [], []
for rel in changed:
    path = os.path.join(root, rel)
    if rel.endswith(".h"):
        partner = path[:-2] + ".cpp"
        if partner in by_file:
            sources.append(partner)
        elif not os.path.exists(partner):
            skipped.append(rel + " (a header without a source of its name)")
        continue
    if path in by_file:
        sources.append(path)
    else:
        skipped.append(rel + " (not compiled by " + build + ")")
out = []
for path in sorted(set(sources)):
    e = by_file[path]
    args = e.get("arguments") or shlex.split(e["command"])
    kept, skip = [], 0
    for i, a in enumerate(args):
        if skip:
            skip -= 1
            continue
        if a == "-include" and i + 1 < len(args) and "cmake_pch" in args[i + 1]:
            skip = 1
            continue
        if a in ("-Werror", "-Winvalid-pch") or a.startswith("-fsanitize"):
            continue
        kept.append(a)
    if "unity" in e:
        kept = [path if os.path.normpath(os.path.join(e["directory"], a)) == e["unity"] else a for a in kept]
    out.append({"directory": e["directory"], "file": path, "arguments": kept})
with open(os.path.join(work, "compile_commands.json"), "w") as f:
    json.dump(out, f)
with open(os.path.join(work, "sources"), "w") as f:
    f.write("".join(e["file"] + "\n" for e in out))
for s in skipped:
    print("tidy: left " + s)
PY
count=$(wc -l <"$work/sources")
if [ "$count" -eq 0 ]; then
  echo "tidy: no changed source is compiled by $build, nothing to check"
  exit 0
fi
# One clang-tidy a source, side by side; the messages of those that fail are shown.
xargs -P "$jobs" -I{} sh -c '
  log="$1/$(echo "$2" | tr / _).log"
  "$0" -p "$1" --quiet --warnings-as-errors="*" --extra-arg=-Wno-unknown-warning-option "$2" >"$log" 2>&1 ||
    echo "$2" >>"$1/failed"' "$tool" "$work" {} <"$work/sources"
if [ -s "$work/failed" ]; then
  for f in $(sort "$work/failed"); do
    grep -E '(warning|error):' -A3 "$work/$(echo "$f" | tr / _).log" | head -60
  done
  echo "tidy: $(wc -l <"$work/failed") of $count changed source(s) fail clang-tidy" >&2
  exit 1
fi
echo "tidy: $count changed source(s) pass clang-tidy"
