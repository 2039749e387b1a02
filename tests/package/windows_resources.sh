#!/usr/bin/env bash
# Checks what Windows shows of the zip's executable and reads from it, as it
# is in the unpacked folder: its version information (Properties, Details),
# its manifest (DPI awareness, code page, supported systems), its icon
# (Explorer's, and the window's: the toolkit loads the one named GLUT_ICON),
# which must be the program's picture image by image, and that it and the
# toolkit's DLL are stripped.
# Usage: windows_resources.sh OBJDUMP WINDRES CHECK_PICTURE VERSION FOLDER WORK TITLE SUMMARY
# (VERSION, TITLE and SUMMARY as product.txt gives them)
set -uo pipefail
objdump="$1"
windres="$2"
check_picture="$3"
version="$4"
folder="$5"
work="$6"
title="$7"
summary="$8"
exe="$folder/plovantricGlut.exe"
rm -rf "$work"
mkdir -p "$work"
status=0
fail() {
  echo "$1"
  status=1
}
# has WHAT TEXT PATTERN: TEXT holds a line that matches the extended regular
# expression PATTERN.
has() {
  if grep -Eq -- "$3" <<< "$2"; then echo "$1: yes"; else fail "$1: no line matches $3"; fi
}

for binary in "$exe" "$folder/libglut.dll"; do
  sections="$("$objdump" -h "$binary")" || { fail "objdump cannot read $binary"; continue; }
  symbols="$("$objdump" -t "$binary")"
  if grep -q ' \.debug' <<< "$sections" || ! grep -qx 'no symbols' <<< "$symbols"; then
    fail "$(basename "$binary") is not stripped: it has $(grep -c ' \.debug' <<< "$sections") debugging sections and $(grep -c '^\[' <<< "$symbols") symbols"
  else
    echo "$(basename "$binary") is stripped"
  fi
done

resources="$("$windres" --input-format=coff --output-format=rc -i "$exe" 2> "$work/windres.log")" ||
  fail "windres cannot read the resources of $exe: $(cat "$work/windres.log")"
# literal TEXT: TEXT as an extended regular expression that matches it alone.
literal() {
  sed 's/[][\.*^$+?(){}|]/\\&/g' <<< "$1"
}
v="$(literal "$version")"
has "version information: product $title" "$resources" "^ +VALUE \"ProductName\", \"$(literal "$title")\"\$"
has "version information: product version $version" "$resources" "^ +VALUE \"ProductVersion\", \"$v\"\$"
has "version information: file version $version" "$resources" "^ +VALUE \"FileVersion\", \"$v\"\$"
has "version information: numeric file version $version" "$resources" "^ +FILEVERSION ${version//./, }, 0, 0\$"
has "version information: description" "$resources" "^ +VALUE \"FileDescription\", \"$(literal "$summary")\"\$"
has "version information: copyright" "$resources" '^ +VALUE "LegalCopyright", "Copyright [^"]+"$'
has "version information: licence" "$resources" '^ +VALUE "Comments", "MIT License[^"]*"$'
has "version information: the executable's name" "$resources" '^ +VALUE "OriginalFilename", "plovantricGlut\.exe"$'

# The manifest that Windows reads at start: resource 1 of type 24.
manifest="$(wrestool --extract --raw --type=24 --name=1 "$exe" | tr -d '\r')"
[ -n "$manifest" ] || fail "no manifest (resource 1 of type 24) in $exe"
# Windows refuses to start a program whose manifest is not well-formed XML.
if [ -n "$manifest" ]; then
  if report="$(xmllint --noout - <<< "$manifest" 2>&1)"; then
    echo "manifest: well-formed XML"
  else
    fail "manifest: not well-formed XML: $report"
  fi
fi
has "manifest: per-monitor DPI awareness" "$manifest" '<dpiAwareness[^>]*>PerMonitorV2(, ?PerMonitor)?</dpiAwareness>'
has "manifest: DPI awareness for systems before Windows 10 1607" "$manifest" '<dpiAware[^>]*>true/pm</dpiAware>'
has "manifest: UTF-8 as the active code page" "$manifest" '<activeCodePage[^>]*>UTF-8</activeCodePage>'
has "manifest: Windows 10 and 11 among the supported systems" "$manifest" '<supportedOS Id="\{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a\}"/>'
has "manifest: runs as the user who starts it" "$manifest" '<requestedExecutionLevel level="asInvoker"'

# Explorer shows the first icon group, and the toolkit loads GLUT_ICON.
groups="$(wrestool --list --type=14 "$exe")"
has "icon: GLUT_ICON, the executable's first icon" "$(head -n 1 <<< "$groups")" "--name='GLUT_ICON'"
if wrestool --extract --type=14 --name=GLUT_ICON -o "$work/GLUT_ICON.ico" "$exe" && [ -s "$work/GLUT_ICON.ico" ]; then
  sh "$(dirname "$0")/../icon_shows_scene.sh" "$check_picture" "$work/icon" "$work/GLUT_ICON.ico" || status=1
else
  fail "icon: GLUT_ICON cannot be extracted from $exe"
fi
exit "$status"
