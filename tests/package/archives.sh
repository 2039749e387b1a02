#!/bin/sh
# Checks that every tar archive among the downloads holds its files as any
# user gets them, whoever built it: owned by root (0/0, with no names), with
# modes 0755 for folders and programs and 0644 for the rest.
# Usage: archives.sh DIST
status=0
for archive in "$1"/*.tar.gz; do
  [ -f "$archive" ] || { echo "no tar archive in $1"; exit 1; }
  listing="$(tar -tvzf "$archive")" || { status=1; continue; }
  wrong="$(printf '%s\n' "$listing" |
    awk '$2 != "0/0" || ($1 != "drwxr-xr-x" && $1 != "-rwxr-xr-x" && $1 != "-rw-r--r--") { print "   " $0 }')"
  if [ -n "$wrong" ]; then
    printf '%s holds members of another owner or mode:\n%s\n' "${archive##*/}" "$wrong"
    status=1
  else
    echo "${archive##*/}: $(printf '%s\n' "$listing" | wc -l) members, each root's (0/0), 0755 or 0644"
  fi
done
exit "$status"
