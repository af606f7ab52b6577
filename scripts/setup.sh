#!/usr/bin/env bash
# Installs the Debian packages the game, its backend and its tests need, when any is missing.
# Idempotent and quick when everything is present; runs apt-get as root or through sudo.
set -euo pipefail

PACKAGES=(
  g++ clang libclang-rt-14-dev clang-format clang-tidy cmake ninja-build pkg-config make lld
  g++-aarch64-linux-gnu qemu-user
  libsdl2-dev libsdl2-mixer-dev
  libcairo2-dev libpixman-1-dev libpango1.0-dev
  fonts-dejavu-core fonts-opendyslexic fonts-noto-cjk fonts-league-spartan
  nlohmann-json3-dev libpugixml-dev
  libboost1.81-dev libssl-dev openssl
  libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libx11-dev
  python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "setup: missing packages (${missing[*]}) and neither root nor sudo is available" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
