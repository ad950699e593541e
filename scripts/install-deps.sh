#!/usr/bin/env bash
# Installs every Debian package Squish needs to build, test and run.
# Idempotent and quiet when everything is already there; uses sudo when not root.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git
  # engine
  libsdl2-dev libepoxy-dev libegl-dev libgl-dev libgles-dev libgl1-mesa-dri libegl1-mesa libglx-mesa0
  libtbb-dev nlohmann-json3-dev libsqlite3-dev libstb-dev libsndfile1-dev
  libtinygltf-dev libtinyobjloader-dev libcli11-dev libfmt-dev fonts-dejavu-core
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
