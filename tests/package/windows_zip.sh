#!/usr/bin/env bash
# Checks that the Windows zip holds what its README.txt says it holds: one
# folder named as the zip is, with exactly the files that the list under
# "The folder holds:" names, no more and no fewer.
# Usage: windows_zip.sh ZIP
set -uo pipefail
zip="$1"
name="$(basename "$zip" .zip)"
members="$(unzip -Z1 "$zip")" || { echo "unzip cannot list $zip"; exit 1; }
readme="$(unzip -p "$zip" "$name/README.txt" | tr -d '\r')"
[ -n "$readme" ] || { echo "the zip holds no $name/README.txt"; exit 1; }
# The list: one line a file, "    NAME   what it is".
said="$(printf '%s\n' "$readme" | sed -n '/^The folder holds:$/,$ s/^    \([^ ]\{1,\}\)  .*/\1/p' | LC_ALL=C sort)"
[ -n "$said" ] || { echo "$name/README.txt lists no files under \"The folder holds:\""; exit 1; }
# A member outside the folder keeps its whole path, so it shows as extra.
held="$(printf '%s\n' "$members" | sed "s|^$name/||" | LC_ALL=C sort)"
status=0
missing="$(LC_ALL=C comm -23 <(printf '%s\n' "$said") <(printf '%s\n' "$held"))"
extra="$(LC_ALL=C comm -13 <(printf '%s\n' "$said") <(printf '%s\n' "$held"))"
[ -z "$missing" ] || { echo "README.txt names files that the zip lacks: "$missing; status=1; }
[ -z "$extra" ] || { echo "the zip holds files that README.txt does not name: "$extra; status=1; }
[ "$status" -eq 0 ] && echo "the zip holds $name/ with exactly the files its README.txt names:" $said
exit "$status"
