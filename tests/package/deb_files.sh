#!/bin/sh
# Checks that a Debian package holds exactly the files that it must: every
# one that the list names (a package without its icon still passes lintian)
# and no other.
# Usage: deb_files.sh PACKAGE.deb LIST
held="$(dpkg-deb --contents "$1" | awk '$1 !~ /^d/ { print $6 }' | sort)" || exit 1
wanted="$(sort "$2")"
missing="$(printf '%s\n' "$wanted" | grep -vxF -e "$held")"
extra="$(printf '%s\n' "$held" | grep -vxF -e "$wanted")"
[ -n "$missing" ] && printf 'the package lacks %s\n' $missing
[ -n "$extra" ] && printf 'the package holds %s, which the list does not name\n' $extra
[ -z "$missing" ] && [ -z "$extra" ] && echo "the package holds the $(printf '%s\n' "$wanted" | wc -l) files it must, and no other"
[ -z "$missing" ] && [ -z "$extra" ]
