#!/bin/sh
# Checks that a Debian package is for arm64: its control file says so, and
# its program is an arm64 binary. Leaves the package unpacked in TREE.
# Usage: deb_is_for_arm64.sh PACKAGE.deb TREE IS_FOR_ARM64.sh READELF
package="$1"
tree="$2"
rm -rf "$tree" && mkdir -p "$tree" && dpkg-deb --extract "$package" "$tree" || exit 1
architecture="$(dpkg-deb --field "$package" Architecture)" || exit 1
status=0
if [ "$architecture" = arm64 ]; then
  echo "$package is for arm64 by its control file"
else
  echo "$package is for '$architecture' by its control file, not for arm64"
  status=1
fi
sh "$3" "$4" "$tree/usr/bin/plovantricGlut" || status=1
exit "$status"
