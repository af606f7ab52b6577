#!/usr/bin/env bash
# Layers (docs/DESIGN.md §1 Layers): every game library includes only its own headers and those of the
# libraries it declares (DEPS of brobs_library, as the build wrote them to layers.txt), and
# declares only libraries of lower layers. The lockstep core includes nothing of the game
# but the number rules; the local backend (server/, its tests and benchmarks) includes
# none of the game's libraries but the two that sit below them all: the transport (wss)
# and the display-name rule (names), which the game's name entry and the backend share so
# that both accept the same names. Lists every offending include and fails.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD:-build}
layers="$build/layers.txt"
if [ ! -f "$layers" ]; then
  echo "layers: $layers is missing; configure the build first (make build)" >&2
  exit 1
fi

# The layers from the bottom up; libraries on one line are side by side and may not use
# each other.
order='wss names
rt
art
torvik
shell matchcore
match
backend
online
screens'

# Sources and headers that git tracks or would add (new files are checked before a commit).
files=$(git ls-files -co --exclude-standard -- 'src/*.h' 'src/*.cpp' 'server/*.h' 'server/*.cpp' \
  'tests/server/*.h' 'tests/server/*.cpp' 'bench/server/*.h' 'bench/server/*.cpp')

# One "file|line|included path" record per quoted include.
includes=$(for f in $files; do
  [ -f "$f" ] && grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$f" || true
done | sed -E 's/^([^:]+):([0-9]+):.*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1|\2|\3/')

awk -v order="$order" -F'|' '
  # layers.txt: name|folder|declared libraries
  FNR == NR {
    lib[$2] = $1; folderOf[$1] = $2; declared[$1] = $3; libs[++nlibs] = $1; next
  }
  FNR == 1 && !started {
    started = 1
    n = split(order, rows, "\n")
    for (i = 1; i <= n; i++) { m = split(rows[i], names, " "); for (j = 1; j <= m; j++) rank[names[j]] = i }
    for (i = 1; i <= nlibs; i++) {
      name = libs[i]
      if (!(name in rank)) { printf "layers: library %s is not in the layer order of this check\n", name; bad++ }
      m = split(declared[name], deps, " ")
      for (j = 1; j <= m; j++) {
        d = deps[j]
        if (!(d in folderOf)) continue  # a system library
        if (!(rank[d] < rank[name])) {
          printf "layers: %s (%s) declares %s, which is not a lower layer\n", name, folderOf[name], d; bad++
        }
        uses[name, d] = 1
      }
    }
    # What each library may include: itself and everything it declares, transitively.
    changed = 1
    while (changed) {
      changed = 0
      for (i = 1; i <= nlibs; i++) for (j = 1; j <= nlibs; j++) for (k = 1; k <= nlibs; k++) {
        a = libs[i]; b = libs[j]; c = libs[k]
        if (uses[a, b] && uses[b, c] && !uses[a, c]) { uses[a, c] = 1; changed = 1 }
      }
    }
  }
  # The library whose folder holds a path (the longest folder wins: src/match/core).
  function owner(path,    best, f) {
    best = ""
    for (f in lib) if (index(path, f "/") == 1 && length(f) > length(best)) best = f
    return best == "" ? "" : lib[best]
  }
  {
    file = $1; line = $2; inc = $3
    target = owner("src/" inc)
    if (target == "") next  # a header of the folder itself, a system or test header
    if (file ~ /^(server|tests\/server|bench\/server)\//) {
      if (target == "wss" || target == "names") next
      printf "%s:%s: includes %s: the local backend uses none of the game'"'"'s libraries but wss and names\n", file, line, inc; bad++
      next
    }
    from = owner(file)
    if (from == "" || from == target) next
    if (from == "matchcore") {
      if (inc == "runtime/value/Numbers.h") next
      printf "%s:%s: includes %s: the lockstep core uses only the number rules (runtime/value/Numbers.h)\n", file, line, inc; bad++
      next
    }
    if (!uses[from, target]) {
      what = rank[target] > rank[from] ? "an upper layer" : "a library it does not declare"
      printf "%s:%s: includes %s of %s, %s of %s (%s declares: %s)\n", file, line, inc, target, what, from, from, declared[from]; bad++
    }
  }
  END {
    if (bad) { printf "layers: %d violation(s) of the layer order (docs/DESIGN.md §1 Layers)\n", bad; exit 1 }
    print "layers: every include keeps to its layer"
  }
' "$layers" - <<<"$includes"
