#!/usr/bin/env bash
# Installs what the project builds and tests with on Debian bookworm; run as
# root. Quiet and quick when everything is there already.
set -euo pipefail

packages=(
    # native build and its tests; GNU time reads the benchmark's peak memory
    cmake make gcc g++ googletest libgtest-dev time
    # checking formatted images: FAT, and exFAT (fsck.exfat and mkfs.exfat,
    # fsstat, and a FUSE mount of a loop device)
    dosfstools mtools exfatprogs sleuthkit exfat-fuse fuse3
    # sdformat's block-device tests: loop devices, and a file system and a swap on them
    mount util-linux e2fsprogs
    # the help file: chmcmd compiles it, CHMLIB reads it back in its test
    fp-utils libchm-dev
    # drawing the formatter's pictures at build time
    python3
    # Windows build: mingw-w64 for i686, and for x86-64 the shell extension
    # of 64-bit Explorer; the shipped binaries take the win32 thread model,
    # the test programs the posix one that GoogleTest needs; widl for both
    g++-mingw-w64-i686 g++-mingw-w64-i686-win32 g++-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-tools
    g++-mingw-w64-x86-64-win32 g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    # the setup program
    nsis
    # widl's system IDL files (oaidl.idl, ocidl.idl) for type libraries
    libwine-dev:i386
    # running it: Wine with 32-bit support, and wine64 for the 64-bit prefix
    # (which runs both; it brings the 64-bit stdole2.tlb); an X server for screenshots
    wine wine32:i386 wine64 xvfb
    # screenshots in Japanese, Korean and Chinese: fonts with their glyphs
    fonts-ipafont-gothic fonts-wqy-zenhei
    # tests in other UI languages: the locale sources the build generates from
    locales
)

native_arch=$(dpkg --print-architecture)
declare -A installed=()
while read -r name arch status; do
    [[ $status == ii ]] || continue
    installed[$name:$arch]=1
    [[ $arch == "$native_arch" || $arch == all ]] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Architecture} ${db:Status-Abbrev}\n' "${packages[@]}" 2>/dev/null || true)

missing=()
for package in "${packages[@]}"; do
    [[ -n ${installed[$package]:-} ]] || missing+=("$package")
done
has_i386=$(dpkg --print-foreign-architectures | grep -cx i386 || true)
[[ ${#missing[@]} -eq 0 && $has_i386 -gt 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
    echo "setup: missing ${missing[*]}; run $0 as root" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
echo "setup: installing ${missing[*]}"
[[ $has_i386 -gt 0 ]] || dpkg --add-architecture i386
apt-get update -q
apt-get install -y -q "${missing[@]}"
