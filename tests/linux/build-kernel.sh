#!/bin/sh
# Builds a small Linux for the Malta board, as a raw kernel that runs at LOAD_ADDRESS.
#
# usage: build-kernel.sh OUTPUT
# environment: CROSS_COMPILE, LINUX_SOURCE (a tar file), LOAD_ADDRESS
set -eu

output=$1
here=$(dirname "$0")
tree=$output.tree
log=$output.log

# Our own make's options and settings mean other things to the kernel's.
unset MAKEFLAGS MFLAGS MAKELEVEL
export ARCH=mips KBUILD_BUILD_USER=quarnet KBUILD_BUILD_HOST=quarnet KBUILD_BUILD_TIMESTAMP=@0

logged() {
  timeout --foreground 3000 "$@" >>"$log" 2>&1 && return
  tail -n 20 "$log" >&2
  echo "The Linux build failed or timed out; the whole log is $log." >&2
  exit 1
}

rm -rf "$tree" "$log"
mkdir -p "$tree"

echo "Unpacking $LINUX_SOURCE..."
logged tar -xf "$LINUX_SOURCE" -C "$tree" --strip-components=1

echo "Building Linux. This takes a few minutes, once; the log is $log."
logged "${CROSS_COMPILE}g++" -Os -Wall -Wextra -Werror -static -s "$here/init.cpp" -o "$tree/init.elf"
cat >"$tree/initramfs.list" <<EOF
dir /dev 755 0 0
nod /dev/console 600 0 0 c 5 1
file /init init.elf 755 0 0
EOF
cp "$here/kernel.config" "$tree/quarnet.config"
logged make -C "$tree" allnoconfig KCONFIG_ALLCONFIG=quarnet.config
logged make -C "$tree" -j"$(nproc)" vmlinux "load-y=0xffffffff${LOAD_ADDRESS#0x}"
logged "${CROSS_COMPILE}objcopy" -O binary -R .reginfo -R .MIPS.abiflags "$tree/vmlinux" "$tree/raw"

mv "$tree/raw" "$output"
rm -rf "$tree"
