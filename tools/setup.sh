#!/usr/bin/env bash
# Installs the Debian packages that the two builds and their tests need.
# As root it installs what is missing without asking; as any other user it
# prints the command to run and stops.
set -euo pipefail

packages=(cmake g++ ninja-build googletest libgtest-dev libgmock-dev
          nlohmann-json3-dev libcli11-dev libfmt-dev g++-mingw-w64-i686-posix g++-mingw-w64-i686-win32
          binutils-mingw-w64-i686 clang libclang-rt-14-dev libbenchmark-dev valgrind python3 osslsigncode
          openssl unzip lld chromium fonts-dejavu-core)
need_wine32=0

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
for p in wine wine32:i386; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || { missing+=("$p"); need_wine32=1; }
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

cmd="dpkg --add-architecture i386 && apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run as root: $cmd" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
if [ $need_wine32 -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
apt-get update -q
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
