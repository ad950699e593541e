#!/usr/bin/env bash
# Installs and builds what the WebAssembly build (`make web`) needs, from Debian only:
# emscripten and Chromium as packages, and SDL2 and libsndfile compiled for wasm from Debian's
# source packages into build/web-deps/ (once; later runs find them and stay quiet).
# Idempotent; uses sudo for apt when not root.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
deps="$root/build/web-deps"
prefix="$deps/prefix"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

# Debian's emscripten runs its JS optimiser on the system node, which must find Debian's acorn.
export NODE_PATH=/usr/share/nodejs

packages=(emscripten node-acorn chromium dpkg-dev python3)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -ne 0 ]; then
  echo "install-web-deps: installing ${missing[*]}"
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq -o DPkg::Lock::Timeout=600 --no-install-recommends "${missing[@]}" >/dev/null
fi

# Source packages come from Debian's archive through a sources list of our own, so the machine's
# apt setup is left as it is; apt checks them against the archive's signed release files.
apt_src=(-o Dir::Etc::SourceList="$deps/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
         -o Dir::State::Lists="$deps/apt/lists" -o Dir::Cache="$deps/apt/cache"
         -o Debug::NoLocking=1)
fetch_source() {  # fetch_source PACKAGE -> prints the unpacked source folder
  local pkg="$1"
  local dir
  dir="$(find "$deps/src" -maxdepth 1 -type d -name "$pkg-*" 2>/dev/null | head -n 1)"
  if [ -z "$dir" ]; then
    if [ ! -d "$deps/apt/lists" ]; then
      mkdir -p "$deps/apt/lists/partial" "$deps/apt/cache/archives/partial"
      echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]" \
           "http://deb.debian.org/debian bookworm main" > "$deps/apt/sources.list"
      apt-get "${apt_src[@]}" update -qq >/dev/null
    fi
    mkdir -p "$deps/src"
    (cd "$deps/src" && apt-get "${apt_src[@]}" source -qq "$pkg" >/dev/null 2>&1)
    dir="$(find "$deps/src" -maxdepth 1 -type d -name "$pkg-*" | head -n 1)"
  fi
  [ -n "$dir" ] || { echo "install-web-deps: no source for $pkg" >&2; exit 1; }
  echo "$dir"
}

build_cmake() {  # build_cmake NAME SOURCE_DIR CMAKE_ARGS...
  local name="$1" src="$2"
  shift 2
  echo "install-web-deps: building $name for wasm"
  emcmake cmake -S "$src" -B "$deps/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$deps/build-$name.log" 2>&1 \
    && cmake --build "$deps/build/$name" >>"$deps/build-$name.log" 2>&1 \
    && cmake --install "$deps/build/$name" >>"$deps/build-$name.log" 2>&1 \
    || { echo "install-web-deps: building $name failed, see $deps/build-$name.log" >&2; exit 1; }
}

if [ ! -f "$prefix/lib/cmake/SDL2/SDL2Config.cmake" ]; then
  build_cmake sdl2 "$(fetch_source libsdl2)" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
fi
if [ ! -f "$prefix/lib/pkgconfig/sndfile.pc" ]; then
  build_cmake sndfile "$(fetch_source libsndfile)" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
    -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF -DENABLE_CPACK=OFF -DINSTALL_MANPAGES=OFF
fi
