#!/bin/sh
# Installs the Debian packages that the given make commands need and the machine lacks. It looks
# for the tools and files themselves, so that a machine that has them never touches apt.
#
# usage: install-packages.sh COMMAND...
# environment: CROSS_COMPILE, CXX, LINUX_SOURCE, LZMA_SDK, and in CHOSEN the names of those
# that the user has pointed elsewhere
set -eu

has_tool() { command -v "$1" >/dev/null; }
has_file() { [ -e "$1" ]; }
has_header() {
  printf '#if !__has_include(<%s>)\n#error\n#endif\n' "$1" | $CXX -x c++ -E - >/dev/null 2>&1
}

# need PACKAGE tool|file|header NAME [SETTING that NAME comes from]
need() {
  if "has_$2" "$3"; then return; fi
  case " ${CHOSEN-} " in
    *" ${4-none} "*) echo "Cannot find $3; is $4 right?" ;;
    *) echo "$1 (for $3)" ;;
  esac
}

missing_for() {
  case $1 in
    image)
      need g++ tool "${CXX%% *}"
      need gcc-mips-linux-gnu tool "${CROSS_COMPILE}gcc" CROSS_COMPILE
      need g++-mips-linux-gnu tool "${CROSS_COMPILE}g++" CROSS_COMPILE
      need lzma-alone tool lzma_alone
      need lzma-dev file "$LZMA_SDK/LzmaDec.c" LZMA_SDK
      ;;
    boot | bench)
      missing_for image
      need libunicorn-dev header unicorn/unicorn.h
      ;;
    test)
      missing_for boot
      need libgtest-dev header gtest/gtest.h
      need liblzma-dev header lzma.h
      need xz-utils tool xz
      ;;
    test-linux)
      missing_for test
      need linux-source-6.1 file "$LINUX_SOURCE" LINUX_SOURCE
      need qemu-system-mips tool qemu-system-mips
      for tool in bc bison flex gcc perl; do need $tool tool $tool; done
      ;;
    check-format)
      need clang-format tool clang-format
      ;;
  esac
}

find_missing() {
  for command in "$@"; do missing_for "$command"; done | sort -u
}

give_up() {
  printf '%s\n%s\n' "$1" "$missing" >&2
  exit 1
}

missing=$(find_missing "$@")
[ -n "$missing" ] || exit 0

case $missing in
  *"Cannot find"*) give_up "No package can supply what a setting asks for:" ;;
esac

has_tool apt-get || give_up "There is no apt here; please install what these Debian packages hold:"
sudo=
if [ "$(id -u)" != 0 ]; then
  has_tool sudo || give_up "There is no sudo here; please have root install these packages:"
  sudo=sudo
fi

packages=$(echo "$missing" | cut -d ' ' -f 1 | xargs)
echo "Installing the missing packages: $packages"
# One source that cannot be reached need not stop the installation.
$sudo apt-get update -qq || true
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -qq --no-install-recommends $packages ||
  give_up "apt could not install these packages:"

missing=$(find_missing "$@")
[ -z "$missing" ] || give_up "These are still missing after the installation:"
