#!/usr/bin/env bash
# Checks a dist folder's SHA256SUMS against the folder: it names every other
# file there, each once (sha256sum --check alone passes a list that leaves a
# download out), and every sum is right.
# Usage: checksums.sh DIST
set -uo pipefail
cd "$1" || exit 1
[ -f SHA256SUMS ] || { echo "no SHA256SUMS in $1"; exit 1; }
# Lines are "SUM  NAME", or "SUM *NAME" in binary mode.
listed="$(sed 's/^[0-9a-f]\{64\} [ *]//' SHA256SUMS | LC_ALL=C sort)"
present="$(find . -mindepth 1 -maxdepth 1 ! -name SHA256SUMS -printf '%f\n' | LC_ALL=C sort)"
status=0
unlisted="$(LC_ALL=C comm -13 <(printf '%s\n' "$listed") <(printf '%s\n' "$present"))"
absent="$(LC_ALL=C comm -23 <(printf '%s\n' "$listed") <(printf '%s\n' "$present"))"
twice="$(printf '%s\n' "$listed" | uniq -d)"
[ -z "$unlisted" ] || { echo "in $1 but not in SHA256SUMS: "$unlisted; status=1; }
[ -z "$absent" ] || { echo "in SHA256SUMS but not in $1: "$absent; status=1; }
[ -z "$twice" ] || { echo "listed more than once in SHA256SUMS: "$twice; status=1; }
sha256sum --check --strict SHA256SUMS || status=1
[ "$status" -eq 0 ] && echo "SHA256SUMS lists each of the $(printf '%s\n' "$present" | wc -l) other files in $1, with its right sum"
exit "$status"
