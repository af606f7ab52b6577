#!/usr/bin/env bash
# The lockstep core on ARM64, the players' phones: the golden runner and the core, cross-built
# with Debian's g++-aarch64-linux-gnu (statically linked, with the core's own flags) at -O0 and
# -O2, run under qemu-aarch64 against the same fixtures as on x86-64. ARM64 compilers like to
# fuse multiply-adds and its math library differs, so this is where a lockstep turn would
# first part ways. A third build with contraction switched on must fail the halfway golden:
# the check can see the fault it guards against. Each build is a Debug build whose own flags
# are emptied, so that the level in CMAKE_CXX_FLAGS alone decides; every compile is checked to
# carry that level and no other.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=${JOBS:-$(nproc)}
for tool in aarch64-linux-gnu-g++ qemu-aarch64; do
  if ! command -v "$tool" >/dev/null; then
    echo "arm64: $tool is not installed (scripts/setup.sh installs it)" >&2
    exit 1
  fi
done
fixtures=$PWD/tests/fixtures/match
start=$(date +%s)

build() {  # build <dir> <level> [extra cmake arguments]
  local dir=$1 level=$2
  shift 2
  cmake -S tests/match/core/runner -B "$dir" -G Ninja -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=aarch64 \
    -DCMAKE_CXX_COMPILER=aarch64-linux-gnu-g++ -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG= \
    -DCMAKE_CXX_FLAGS="-$level" -DCMAKE_EXE_LINKER_FLAGS=-static "$@" >/dev/null
  local commands bad log
  commands=$(ninja -C "$dir" -t commands golden_runner | grep -E -- ' -c [^ ]+\.(cpp|cxx)' || true)
  bad=$(grep -oE -- ' -O[^ ]*' <<<"$commands" | sort -u | grep -vx -- " -$level" || true)
  if [ -z "$commands" ] || [ -n "$bad" ] || grep -vq -- " -$level " <<<"$commands"; then
    echo "arm64: $dir does not compile at -$level alone (also:${bad:- none})" >&2
    exit 1
  fi
  if ! log=$(cmake --build "$dir" -j "$jobs" 2>&1); then
    echo "$log" | tail -40
    echo "arm64: the core does not build for ARM64 at -$level" >&2
    exit 1
  fi
}

for level in O0 O2; do
  build "build-arm64-$level" "$level"
  echo "arm64: aarch64-linux-gnu-g++ -$level under qemu-aarch64"
  if ! qemu-aarch64 "build-arm64-$level/golden_runner" "$fixtures"; then
    echo "arm64: a golden turn differs on ARM64 at -$level" >&2
    exit 1
  fi
done

build build-arm64-fused O2 -DBROBS_RUNNER_CONTRACT=fast
out=$(qemu-aarch64 build-arm64-fused/golden_runner "$fixtures" || true)
if ! grep -q '^FAIL halfway_rounding' <<<"$out"; then
  echo "$out"
  echo "arm64: with fused multiply-adds the halfway golden should fail, and did not" >&2
  exit 1
fi
echo "arm64: fused multiply-adds are caught ($(grep -c '^FAIL' <<<"$out") golden(s) differ)"
echo "arm64: done in $(( $(date +%s) - start )) s"
