#!/bin/sh
# Checks that a Windows build is a console program that calls the exit-routine forms of glutInit and glutCreateWindow.
# Usage: windows_executable.sh OBJDUMP EXECUTABLE
objdump="$1"
executable="$2"
headers="$("$objdump" -p "$executable")" || exit 1
# In the import table each function is a line that ends in its hint and its
# name: "vma hint name" (decimal hint, binutils 2.40) or "vma <none> hint
# name" (hexadecimal hint and no ordinal, binutils 2.44).
imported() {
  printf '%s\n' "$headers" | grep -Eq "^[[:space:]]+[0-9a-f]+([[:space:]]+<none>)?[[:space:]]+[0-9a-f]+[[:space:]]+$1\$"
}
status=0
# The program is described as a console program: subsystem 3, not the GUI's 2.
printf '%s\n' "$headers" | grep -Eq '^Subsystem[[:space:]]+0*3[[:space:]]+\(Windows CUI\)$' ||
  { echo "not a console program: $(printf '%s\n' "$headers" | grep '^Subsystem')"; status=1; }
for wanted in __glutInitWithExit __glutCreateWindowWithExit; do
  imported "$wanted" || { echo "not imported: $wanted"; status=1; }
done
for unwanted in glutInit glutCreateWindow; do
  imported "$unwanted" && { echo "imported, though the toolkit's header maps it away: $unwanted"; status=1; }
done
[ "$status" -eq 0 ] && echo "a console program importing __glutInitWithExit and __glutCreateWindowWithExit, not their plain forms"
exit "$status"
