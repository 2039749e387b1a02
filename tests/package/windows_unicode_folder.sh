#!/bin/sh
# Checks that the zip's program, run under Wine from a folder whose name is
# Cyrillic and Chinese, names that folder rightly in the toolkit's messages:
# its manifest makes UTF-8 the code page of the toolkit's narrow-character
# calls, where the system's own code page turns such names into "?".
# Wine's server is waited for at the end, so that the next test in the same
# prefix starts one of its own, on its own display.
# Usage: windows_unicode_folder.sh WINE WINESERVER FOLDER WORK   (WINEPREFIX set)
wine="$1"
wineserver="$2"
folder="$3"
work="$4"
copy="$work/папка 文件夹"
rm -rf "$work"
mkdir -p "$copy"
cp "$folder"/* "$copy/" || exit 1
# Wine turns Unix file names into Windows ones through the locale's
# character set: under C or POSIX it cannot reach this folder at all
# ("failed to open", c0000135). C.UTF-8 is on every Debian.
export LC_ALL=C.UTF-8
# A refused command line: the toolkit's message names the program's path.
output="$(cd "$copy" && timeout 120 "$wine" ./plovantricGlut.exe -geometry 2>&1)"
"$wineserver" -w
printf '%s\n' "$output"
wanted='\папка 文件夹\plovantricGlut.exe): -geometry parameter must be followed by'
case "$output" in
  *"$wanted"*) echo "the toolkit's message names the folder as it is" ;;
  *) echo "the toolkit's message does not hold: $wanted"; exit 1 ;;
esac
