#!/usr/bin/env bash
# Checks that debian/watch finds a release as uscan reads it: uscan is given
# the watch file with its page's address made a local page's, served on
# loopback, that lists every download in DIST as the releases page lists a
# release's assets (each at a download address of its tag); it must find the
# source download, and its version. The other downloads, whose names also
# begin with the project's, are there for the pattern to leave out.
# Usage: watch.sh WATCH DIST WORK
set -euo pipefail
watch="$1"
dist="$2"
work="$3"
rm -rf "$work"
mkdir -p "$work/site"
source_archive="$(cd "$dist" && ls plovantricGlut-*[0-9].tar.gz)"
version="${source_archive#plovantricGlut-}"
version="${version%.tar.gz}"

page_url='https://api.github.com/repos/plovantricglut/plovantricglut/releases?per_page=50'
grep -qF "$page_url" "$watch" || { echo "$watch does not name the releases page $page_url"; exit 1; }
{
  echo '['
  echo "  {\"tag_name\": \"v$version\", \"assets\": ["
  for file in "$dist"/*; do
    echo "    {\"browser_download_url\": \"https://github.com/plovantricglut/plovantricglut/releases/download/v$version/${file##*/}\"},"
  done
  echo '    {}]}'
  echo ']'
} > "$work/site/releases"

: > "$work/server.log" # there before the server writes to it, for the loop below
python3 -u -m http.server --bind 127.0.0.1 --directory "$work/site" 0 > "$work/server.log" 2>&1 &
server=$!
trap 'kill "$server"' EXIT
port=""
for _ in $(seq 100); do
  port="$(sed -n 's/.* port \([0-9]\+\) .*/\1/p' "$work/server.log")"
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { cat "$work/server.log"; echo "the local server did not say its port"; exit 1; }
sed "s|$page_url|http://127.0.0.1:$port/releases|" "$watch" > "$work/watch"

status=0
uscan --report --dehs --watchfile "$work/watch" --package plovantricglut --upstream-version 0 > "$work/dehs.xml" 2> "$work/uscan.log" || status=$?
found="$(sed -n 's|.*<upstream-version>\(.*\)</upstream-version>.*|\1|p' "$work/dehs.xml")"
url="$(sed -n 's|.*<upstream-url>\(.*\)</upstream-url>.*|\1|p' "$work/dehs.xml")"
if [ "$found" != "$version" ] || [ "${url##*/}" != "$source_archive" ]; then
  cat "$work/site/releases" "$work/uscan.log" "$work/dehs.xml"
  echo "uscan (exit status $status) found version '$found' at '$url', not $version at .../$source_archive"
  exit 1
fi
echo "uscan finds $source_archive, version $version, on the releases page, and none of the other downloads"
