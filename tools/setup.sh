#!/usr/bin/env bash
# Installs the Debian packages that the two builds and their tests need.
# As root it installs what is missing without asking; as any other user it
# prints the command to run and stops.
set -euo pipefail

packages=(cmake g++ ninja-build googletest libgtest-dev libgmock-dev
          nlohmann-json3-dev libcli11-dev libfmt-dev g++-mingw-w64-i686-posix g++-mingw-w64-i686-win32
          binutils-mingw-w64-i686 clang libclang-rt-14-dev clang-19 lld-19 llvm-19 libbenchmark-dev valgrind python3 osslsigncode
          openssl unzip lld python3-jsonschema node-spdx-license-ids node-spdx-exceptions python3-pefile wine64
          chromium fonts-dejavu-core)
need_wine32=0

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
for p in wine wine32:i386; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || { missing+=("$p"); need_wine32=1; }
done

# The SBOM gives the checksum of each library's Debian package file, which
# apt knows only from its package lists.
lists_known() {
  local version
  version=$(dpkg-query -W -f='${Version}' g++-mingw-w64-i686-win32 2>/dev/null) || return 0
  apt-cache show "g++-mingw-w64-i686-win32=$version" 2>/dev/null | grep -q '^SHA256: '
}

if [ ${#missing[@]} -eq 0 ]; then
  lists_known && exit 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "apt has no package lists, from which the package's SBOM takes its checksums. Run as root: apt-get update" >&2
    exit 1
  fi
  apt-get update -q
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
