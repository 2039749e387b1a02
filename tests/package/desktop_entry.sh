#!/bin/sh
# Checks the desktop entry that a Debian package installs with
# desktop-file-validate: any error or warning fails.
# Usage: desktop_entry.sh DESKTOP_FILE_VALIDATE PACKAGE.deb WORK
validate="$1"
package="$2"
entry="$3/plovantricGlut.desktop"
mkdir -p "$3"
dpkg-deb --fsys-tarfile "$package" | tar -xOf - ./usr/share/applications/plovantricGlut.desktop > "$entry" ||
  { echo "the package holds no usr/share/applications/plovantricGlut.desktop"; exit 1; }
report="$("$validate" "$entry" 2>&1)"
status=$?
[ -n "$report" ] && printf '%s\n' "$report"
[ "$status" -eq 0 ] && [ -z "$report" ] && echo "the package's desktop entry is valid, with no warning"
[ "$status" -eq 0 ] && [ -z "$report" ]
