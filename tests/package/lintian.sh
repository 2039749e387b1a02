#!/bin/sh
# Runs lintian at full strength on a Debian package, source package or
# changes file: every tag that it can show fails, down to the pedantic and
# experimental ones, with none suppressed (the package's own overrides say
# each what it lacks and why; lintian fails on them when asked to show them,
# so they are not shown). One tag is taken for what it
# says alone: newer-standards-version, when the package states POLICY (the
# Policy of the newest Debian it is made for) and lintian is older than that
# Policy (Debian 12's knows 4.6.2), as for any backport.
# Usage: lintian.sh LINTIAN POLICY FILE
lintian="$1"
policy="$2"
file="$3"
report="$("$lintian" --pedantic --display-info --display-experimental \
  --fail-on error,warning,info,pedantic,experimental "$file" 2>&1)"
status=$?
[ -n "$report" ] && printf '%s\n' "$report"
tags="$(printf '%s\n' "$report" | grep -E '^[EWIPXC]: ')"
if [ "$status" -ne 0 ] && [ -n "$tags" ] &&
  [ -z "$(printf '%s\n' "$tags" | grep -vE "^W: [^ ]+ source: newer-standards-version $policy \(current is [0-9.]+\)\$")" ]; then
  echo "lintian is older than the Policy that the package states, $policy: that is all it finds"
  exit 0
fi
[ "$status" -eq 0 ] && echo "lintian finds nothing in $file"
exit "$status"
