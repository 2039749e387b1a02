#!/bin/sh
# Checks that the web archive holds the page's folder as a site serves it as
# an app: the page, its policy, the app's headers, manifest, icon and worker,
# the notices and the licence, and nothing else, in its one top folder; and
# the app's files the same bytes as the web build's (the page itself is
# proven by the page suites run on the unpacked archive).
# Usage: web_archive_app.sh ARCHIVE WEB_BUILD
archive="$1"
build="$2"
name="$(basename "$archive" .tar.gz)"
wanted="LICENSE.txt NOTICES.txt app-headers.txt content-security-policy.txt index.html manifest.webmanifest plovantricGlut.svg worker.js"
held="$(tar -tzf "$archive" | sed -n "s|^$name/\(..*\)|\1|p" | sort | tr '\n' ' ' | sed 's/ $//')"
others="$(tar -tzf "$archive" | grep -v "^$name/")"
if [ "$held" != "$wanted" ] || [ -n "$others" ]; then
  printf '%s holds\n  %s %s\nnot\n  %s\n' "${archive##*/}" "$held" "$others" "$wanted"
  exit 1
fi
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
tar -xzf "$archive" -C "$folder"
status=0
for file in app-headers.txt content-security-policy.txt manifest.webmanifest plovantricGlut.svg worker.js; do
  cmp -s "$folder/$name/$file" "$build/$file" || { echo "$file is not the web build's"; status=1; }
done
[ "$status" = 0 ] && echo "${archive##*/}: $wanted, the app's files as the web build made them"
exit "$status"
