#!/usr/bin/env bash
# Builds every fuzz target of tests/fuzz/ with clang and libFuzzer (address and undefined
# behaviour sanitizers on the targets and the libraries they test) and runs each for a short,
# bounded time from its seed corpus. New inputs go to a temporary folder, not to the tree.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=${JOBS:-$(nproc)}
# Each target stops after this many runs or seconds, whichever comes first; `make fuzz` asks
# for a million runs.
runs=${FUZZ_RUNS:-20000}
seconds=${FUZZ_SECONDS:-10}
dir=build-fuzz
# The suite runs the targets of the lockstep core's readers, whose libraries build quickly;
# `make fuzz` (FUZZ_TARGETS=all) also builds the network targets, whose libraries take minutes
# under clang and the sanitizers. Every target's seeds are replayed by the unit tests anyway.
targets=${FUZZ_TARGETS:-order_string team_description instant_replay}
if [ "$targets" = all ]; then
  build_targets=(fuzz_all)
else
  build_targets=()
  for t in $targets; do build_targets+=("fuzz_$t"); done
fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBROBS_FUZZ=ON -DBROBS_TESTS=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! cmake --build "$dir" -j "$jobs" --target "${build_targets[@]}" >"$work/build.log" 2>&1; then
  tail -40 "$work/build.log"
  echo "fuzz: the targets do not build" >&2
  exit 1
fi
# The targets run side by side (libFuzzer uses one core each), at most `jobs` at a time.
run_one() {
  local bin=$1 name
  name=$(basename "$bin")
  name=${name#fuzz_}
  mkdir -p "$work/$name"
  local start=$SECONDS
  if ! "$bin" -runs="$runs" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$work/$name-" "$work/$name" "tests/fuzz/corpus/$name" >"$work/$name.log" 2>&1; then
    tail -40 "$work/$name.log"
    mkdir -p "$dir/crashes"
    cp "$work/$name"-* "$dir/crashes/" 2>/dev/null || true
    echo "fuzz: $name failed (inputs kept in $dir/crashes)" >&2
    return 1
  fi
  local done
  done=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name.log" | tail -1)
  echo "fuzz: $name: ${done:-?} runs in $((SECONDS - start)) s"
}
export -f run_one
export work dir runs seconds
chosen=()
for bin in "$dir"/fuzz/fuzz_*; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin")
  name=${name#fuzz_}
  if [ "$targets" != all ] && [[ " $targets " != *" $name "* ]]; then continue; fi
  chosen+=("$bin")
done
if [ ${#chosen[@]} -eq 0 ]; then
  echo "fuzz: no target was built" >&2
  exit 1
fi
status=0
printf '%s\n' "${chosen[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$0"' {} || status=1
exit $status
