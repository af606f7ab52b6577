#!/usr/bin/env bash
# Every library with compile-time switches (Boost.Asio and Beast, nlohmann-json, ...) is
# compiled one way in the whole build: see defines.py.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec python3 scripts/checks/defines.py "${BUILD:-build}"
