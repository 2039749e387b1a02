#!/usr/bin/env bash
# Checks that scripts/package stops at once when one of its build steps
# fails, with that step's own message as its last word: for each step, in a
# copy of the source's scripts and CMakeLists.txt (all that scripts/package
# reads before its steps; a git checkout or an unpacked source archive alike,
# with no git), the steps before it succeed at once, printing a path as the
# real ones do, the step itself fails, saying so, and the steps after it
# would leave a mark.
# Usage: stops_at_failing_step.sh SOURCE WORK
set -uo pipefail
from="$1"
work="$2"
copy="$work/source"
steps=(windows-build web-build)
rm -rf "$work"
mkdir -p "$work"
mkdir -p "$copy" && cp -R "$from/scripts" "$from/CMakeLists.txt" "$copy/" || exit 1
status=0
for failing in "${steps[@]}"; do
  message="scripts/$failing failed here, on purpose"
  before=yes
  for step in "${steps[@]}"; do
    if [ "$step" = "$failing" ]; then
      printf 'echo "%s" >&2\nexit 3\n' "$message" > "$copy/scripts/$step"
      before=no
    elif [ "$before" = yes ]; then
      printf 'echo "%s"\n' "$work/$step-output/plovantricGlut.exe" > "$copy/scripts/$step"
    else
      printf 'touch "%s"\nexit 4\n' "$work/$step-ran" > "$copy/scripts/$step"
    fi
  done
  # The copy is no checkout, and what time it builds with does not matter here.
  SOURCE_DATE_EPOCH=1 bash "$copy/scripts/package" > "$work/$failing.out" 2> "$work/$failing.err"
  code=$?
  ran="$(cd "$work" && ls -- *-ran 2> /dev/null | sed 's/^/scripts\//; s/-ran$//')"
  last="$(tail -n 1 "$work/$failing.err")"
  if [ "$code" -eq 0 ]; then
    echo "when scripts/$failing fails, scripts/package still succeeds"
    status=1
  elif [ -n "$ran" ] || [ -e "$copy/dist" ]; then
    echo "when scripts/$failing fails, scripts/package goes on:" ${ran:+it runs $ran} \
      "$([ -e "$copy/dist" ] && echo "and makes dist/")"
    status=1
  elif [ "$last" != "$message" ]; then
    echo "when scripts/$failing fails, scripts/package's last word is not the step's message but: $last"
    status=1
  else
    echo "when scripts/$failing fails, scripts/package stops there (status $code) with its message: $last"
  fi
  rm -f "$work"/*-ran
done
exit "$status"
