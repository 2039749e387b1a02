#!/bin/sh
# Checks that the Windows build's link wrapper makes the paths inside the
# checkout relative, and no others, in arguments and in response files alike,
# for a checkout under a folder whose name a regular expression or a glob
# would read as a pattern.
# Usage: link_wrapper.sh WRAPPER WORK
wrapper="$1"
work="$2"
checkout="$work/a [checkout].with*odd name"
# Outside the checkout, but matched by its path read as a regular expression.
outside="$work/a c.withhhodd name/lib.a"
rm -rf "$work"
mkdir -p "$checkout/cmake" "$checkout/build"
cp "$wrapper" "$checkout/cmake/"
printf '"%s" "%s"\n' "$checkout/build/main.obj" "$outside" > "$checkout/build/objects.rsp"
# The command that the wrapper runs prints each argument, and a response
# file's content in its place.
seen="$(cd "$checkout/build" && sh ../cmake/link-with-relative-paths.sh \
  sh -c 'for word; do case "$word" in @*) cat "${word#@}" ;; *) echo "$word" ;; esac; done' print \
  "$checkout/lib/libglut.dll.a" "$outside" "@$checkout/build/objects.rsp")" || exit 1
expected="$(printf '%s\n%s\n"%s" "%s"' ../lib/libglut.dll.a "$outside" ../build/main.obj "$outside")"
if [ "$seen" != "$expected" ]; then
  printf 'the link command got:\n%s\ninstead of:\n%s\n' "$seen" "$expected"
  exit 1
fi
echo "paths inside $checkout made relative, in arguments and in a response file, and no others"
