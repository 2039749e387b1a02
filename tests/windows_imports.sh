#!/bin/sh
# Checks that a Windows build calls the exit-routine forms of glutInit and glutCreateWindow, as the toolkit's header maps them.
# Usage: windows_imports.sh OBJDUMP EXECUTABLE
objdump="$1"
executable="$2"
imports="$("$objdump" -p "$executable")" || exit 1
# In the import table each function is a line of its hint and its name.
imported() {
  printf '%s\n' "$imports" | grep -Eq "^[[:space:]]+[0-9a-f]+[[:space:]]+[0-9]+[[:space:]]+$1\$"
}
status=0
for wanted in __glutInitWithExit __glutCreateWindowWithExit; do
  imported "$wanted" || { echo "not imported: $wanted"; status=1; }
done
for unwanted in glutInit glutCreateWindow; do
  imported "$unwanted" && { echo "imported, though the header maps it away: $unwanted"; status=1; }
done
[ "$status" -eq 0 ] && echo "imports __glutInitWithExit and __glutCreateWindowWithExit, not their plain forms"
exit "$status"
