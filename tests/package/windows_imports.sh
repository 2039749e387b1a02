#!/bin/sh
# Checks that every DLL which the executables and DLLs in a folder import is
# either in that folder or part of Windows itself, so that the folder runs on
# a Windows machine as it is.
# Usage: windows_imports.sh OBJDUMP FOLDER
objdump="$1"
folder="$2"
# The DLLs that every Windows installation provides, lower case.
windows_dlls="kernel32.dll user32.dll gdi32.dll advapi32.dll opengl32.dll winmm.dll msvcrt.dll"
status=0
found=no
for binary in "$folder"/*.exe "$folder"/*.dll; do
  [ -f "$binary" ] || continue
  found=yes
  imports="$("$objdump" -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p')" || exit 1
  [ -n "$imports" ] || { echo "$(basename "$binary"): no import table read"; status=1; }
  for dll in $imports; do
    lower="$(printf '%s' "$dll" | tr '[:upper:]' '[:lower:]')"
    if [ -n "$(find "$folder" -maxdepth 1 -iname "$dll")" ]; then
      echo "$(basename "$binary") imports $dll: in the folder"
    elif printf ' %s ' "$windows_dlls" | grep -q " $lower "; then
      echo "$(basename "$binary") imports $dll: part of Windows"
    else
      echo "$(basename "$binary") imports $dll, which is neither in the folder nor part of Windows"
      status=1
    fi
  done
done
[ "$found" = yes ] || { echo "no .exe or .dll in $folder"; status=1; }
exit "$status"
