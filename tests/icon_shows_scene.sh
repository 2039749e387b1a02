#!/bin/sh
# Checks that an icon is the program's picture, with the harness's picture
# checker: an SVG as rsvg-convert draws it at its own size, 400 x 400, where
# its antialiasing may grey the pixels whose centres lie exactly on a slanted
# edge and only those (ties: any colour), on white as a light desktop shows
# it, so that a background left transparent shows; a Windows .ico image by
# image, each exactly as the program shows the scene in a window of that size
# (Mesa's llvmpipe's ties). The drawings, and the expected pictures of any
# that differ, stay in WORK. The SVG's drawing, judged exactly, must be refused,
# which proves that the checker refuses a wrong picture.
# Usage: icon_shows_scene.sh CHECK_PICTURE WORK ICON.svg|ICON.ico
check="$1"
work="$2"
icon="$3"
rm -rf "$work"
mkdir -p "$work"
case "$icon" in
  *.svg)
    rsvg-convert --format=png --background-color=white -o "$work/icon.png" "$icon" || { echo "rsvg-convert cannot draw $icon"; exit 1; }
    "$check" "$work/icon.png" 400 400 any "$work/expected.png" || exit 1
    # Judged exactly, those grey pixels are wrong: the checker must say so,
    # with status 1 and the expected picture, or it would pass anything.
    "$check" "$work/icon.png" 400 400 left-bottom "$work/expected-exact.png" > "$work/exact.txt"
    status=$?
    if [ "$status" -ne 1 ] || ! grep -q ': first wrong pixel at ' "$work/exact.txt" || [ ! -s "$work/expected-exact.png" ]; then
      echo "judged exactly, the antialiased drawing must be refused with status 1, naming its first wrong pixel" \
        "and writing the expected picture; it gave status $status and \"$(cat "$work/exact.txt")\"" \
        "$([ -s "$work/expected-exact.png" ] || echo "with no expected picture")"
      exit 1
    fi
    ;;
  *.ico)
    listing="$(icotool --list "$icon")" || { echo "icotool cannot read $icon"; exit 1; }
    [ -n "$listing" ] || { echo "$icon holds no image"; exit 1; }
    status=0
    # One line an image: --icon --index=N --width=W --height=H ...
    while read -r _ index width height _; do
      index="${index#--index=}" width="${width#--width=}" height="${height#--height=}"
      image="$work/image-$index-${width}x$height.png"
      icotool --extract --index="$index" -o "$image" "$icon" &&
        "$check" "$image" "$width" "$height" left-bottom "$work/expected-$index.png" || status=1
    done << EOF
$listing
EOF
    exit "$status"
    ;;
  *) echo "not an .svg or .ico: $icon"; exit 2 ;;
esac
