#!/bin/sh
# Checks that each file is an ELF binary for 64-bit ARM (AArch64), as readelf
# reads its header.
# Usage: is_for_arm64.sh READELF FILE...
readelf="$1"
shift
status=0
for file in "$@"; do
  machine="$(LC_ALL=C "$readelf" -h "$file" | sed -n 's/^ *Machine: *//p')"
  if [ "$machine" = AArch64 ]; then
    echo "$file is for AArch64"
  else
    echo "$file is not for AArch64 but for '${machine:-no machine: not an ELF binary}'"
    status=1
  fi
done
exit "$status"
