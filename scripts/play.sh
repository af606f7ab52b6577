#!/usr/bin/env bash
# Runs the game from a release build directory.
set -euo pipefail
build=${1:-build-release}
exec "$build/brobs" "${@:2}"
