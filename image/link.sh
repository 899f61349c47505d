#!/bin/sh
# Links the loader, with STREAM behind it if one is given. A failed link leaves OUTPUT as it was.
#
# usage: link.sh OUTPUT ADDRESSES.ld LOADER.o [STREAM]
# environment: CROSS_COMPILE
set -eu

output=$1 addresses=$2 loader=$3 stream=${4-}
trap 'rm -f "$output.stream.o" "$output.part"' EXIT

set -- "$loader"
if [ -n "$stream" ]; then
  "${CROSS_COMPILE}objcopy" -I binary -O elf32-tradbigmips --strip-all \
    --rename-section .data=.stream,alloc,load,readonly,contents "$stream" "$output.stream.o"
  set -- "$@" "$output.stream.o"
fi

"${CROSS_COMPILE}ld" -EB --gc-sections --fatal-warnings -z noexecstack \
  -T "$addresses" -T "$(dirname "$0")/loader.ld" "$@" -o "$output.part"
mv "$output.part" "$output"
