#!/usr/bin/env bash
# The lockstep core must reach the same positions whatever the compiler and the optimisation
# level: build the core and its golden tests alone with clang++ at -O0 and -O2 and with g++ at
# -O0 (the main build is g++ with optimisation), each in its own build-core-<compiler>-<level>
# directory, and run them against the same fixtures.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=${JOBS:-$(nproc)}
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
    -DCMAKE_BUILD_TYPE=Check -DCMAKE_CXX_FLAGS="-$level" >/dev/null
  if ! log=$(cmake --build "$dir" -j "$jobs" --target test_matchcore 2>&1); then
    echo "$log" | tail -40
    echo "determinism: the core does not build with $cxx -$level" >&2
    exit 1
  fi
  echo "determinism: $cxx -$level"
  "$dir/tests/match/core/test_matchcore" --gtest_brief=1
done
