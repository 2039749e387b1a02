#!/bin/sh
# Writes the program's icon, an SVG of its own picture, to standard output:
# the scene's corners, read from the program's source, as white polygons on
# black over the square from -1 to +1 (y upwards, so negated for SVG).
# Usage: tools/make_icon.sh [SOURCE]   (src/plovantricGlut.cpp by default)
source="${1:-$(dirname "$0")/../src/plovantricGlut.cpp}"
awk '
  /sceneShapes\[/ { inside = 1; next }
  inside && /^};/ { inside = 0 }
  # A shape is one line of corners: {{x, y}, {x, y}, ...},
  inside && /^[[:space:]]*\{\{/ {
    line = $0
    gsub(/[{}F,]/, " ", line)
    count = split(line, numbers, " ")
    points = ""
    for (i = 1; i < count; i += 2) {
      points = points (i > 1 ? " " : "") numbers[i] "," (numbers[i + 1] == 0 ? 0 : -numbers[i + 1])
    }
    shapes[++shapeCount] = points
  }
  END {
    if (shapeCount == 0) { print "no scene corners found" > "/dev/stderr"; exit 1 }
    print "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    print "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"400\" viewBox=\"-1 -1 2 2\">"
    print "  <rect x=\"-1\" y=\"-1\" width=\"2\" height=\"2\" fill=\"#000000\"/>"
    for (i = 1; i <= shapeCount; i++) print "  <polygon points=\"" shapes[i] "\" fill=\"#ffffff\"/>"
    print "</svg>"
  }
' "$source"
