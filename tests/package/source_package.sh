#!/bin/sh
# Makes the Debian source package as Debian would, from the source archive,
# unpacked without git, as its .orig.tar.gz, with packaging/debian as its
# debian/, and runs a check on the .dsc (lintian.sh); and checks what a
# sponsor asks of its copyright file that lintian does not: a paragraph for
# the packaging's own files (Files: debian/*).
# Usage: source_package.sh SOURCE.tar.gz WORK CHECK...
# Ends with the check's status (77 where it was skipped), or 1 when the
# copyright file lacks that paragraph.
archive="$1"
work="$2"
shift 2
rm -rf "$work" && mkdir -p "$work/unpacked" && tar -xzf "$archive" -C "$work/unpacked" || exit 1
changelog="$(find "$work/unpacked" -mindepth 4 -maxdepth 4 -path '*/packaging/debian/changelog')"
[ -f "$changelog" ] || { echo "the source archive holds no packaging/debian/changelog"; exit 1; }
tree="$(dirname "$(dirname "$(dirname "$changelog")")")"
name="$(dpkg-parsechangelog --file "$changelog" --show-field Source)"
version="$(dpkg-parsechangelog --file "$changelog" --show-field Version)"
upstream="${version%-*}"
cp "$archive" "$work/${name}_$upstream.orig.tar.gz" &&
  mv "$tree" "$work/$name-$upstream" && cp -R "$work/$name-$upstream/packaging/debian" "$work/$name-$upstream/debian" || exit 1
(cd "$work" && dpkg-source --build "$name-$upstream") || exit 1
status=0
"$@" "$work/${name}_$version.dsc" || status=$?
grep -qx 'Files: debian/\*' "$work/$name-$upstream/debian/copyright" ||
  { echo "debian/copyright has no paragraph for the packaging's own files (Files: debian/*)"; status=1; }
exit "$status"
