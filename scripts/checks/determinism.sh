#!/usr/bin/env bash
# The lockstep core must reach the same positions whatever the compiler and the optimisation
# level: build the core, its golden tests and the golden runner alone with clang++ at -O0 and
# -O2 and with g++ at -O0 (the main build is g++ with optimisation), each in its own
# build-core-<compiler>-<level> directory, and run them against the same fixtures (the runner
# is the program the ARM64 check runs too, scripts/checks/arm64.sh). On a processor with fused
# multiply-adds, a runner whose core is built with contraction on must fail the halfway
# golden: the goldens themselves catch a fused build.
#
# Each build is a Debug build (assertions on, the test programs compiled as written) whose
# own flags are emptied, so that the level in CMAKE_CXX_FLAGS alone decides; every compile is
# checked to carry that level and no other.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=${JOBS:-$(nproc)}
fixtures=$PWD/tests/fixtures/match

# levels <dir> <flag> <target...>: every compile of the targets (the core, its tests, the
# runner) uses the optimisation flag <flag> and no other.
levels() {
  local dir=$1 want=$2 commands bad
  shift 2
  commands=$(ninja -C "$dir" -t commands "$@" | grep -E -- ' -c [^ ]+\.(cpp|cxx)' || true)
  bad=$(grep -oE -- ' -O[^ ]*' <<<"$commands" | sort -u | grep -vx -- " $want" || true)
  if [ -z "$commands" ] || [ -n "$bad" ] || grep -vq -- " $want " <<<"$commands"; then
    echo "determinism: $dir does not compile at $want alone (also:${bad:- none})" >&2
    exit 1
  fi
}

for combo in clang++:O0 clang++:O2 g++:O0; do
  cxx=${combo%%:*}
  level=${combo##*:}
  name=${cxx%++}
  [ "$name" = "g" ] && name=gcc
  dir=build-core-$name-$level
  if ! command -v "$cxx" >/dev/null; then
    echo "determinism: $cxx is not installed" >&2
    exit 1
  fi
  cmake -S . -B "$dir" -G Ninja -DBROBS_CORE_ONLY=ON -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG= -DCMAKE_CXX_FLAGS="-$level" >/dev/null
  levels "$dir" "-$level" test_matchcore golden_runner
  if ! log=$(cmake --build "$dir" -j "$jobs" --target test_matchcore golden_runner 2>&1); then
    echo "$log" | tail -40
    echo "determinism: the core does not build with $cxx -$level" >&2
    exit 1
  fi
  echo "determinism: $cxx -$level"
  "$dir/tests/match/core/test_matchcore" --gtest_brief=1
  "$dir/tests/match/core/runner/golden_runner" "$fixtures" | tail -1
done

if grep -qw fma /proc/cpuinfo; then
  dir=build-core-fused
  cmake -S tests/match/core/runner -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG= \
    -DCMAKE_CXX_FLAGS="-O2 -march=x86-64-v3" -DBROBS_RUNNER_CONTRACT=fast >/dev/null
  levels "$dir" -O2 golden_runner
  cmake --build "$dir" -j "$jobs" >/dev/null
  out=$("$dir/golden_runner" "$fixtures" || true)
  if ! grep -q '^FAIL halfway_rounding' <<<"$out"; then
    echo "$out"
    echo "determinism: with fused multiply-adds the halfway golden should fail, and did not" >&2
    exit 1
  fi
  echo "determinism: fused multiply-adds are caught"
fi
