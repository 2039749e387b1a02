#!/bin/sh
# Makes the Debian source package from the source archive, as unpacked
# without git, and checks it with lintian: any tag it shows fails.
# Usage: source_package.sh SOURCE.tar.gz WORK LINTIAN [OPTION...]
archive="$1"
work="$2"
shift 2
rm -rf "$work" && mkdir -p "$work/unpacked" && tar -xzf "$archive" -C "$work/unpacked" || exit 1
changelog="$(find "$work/unpacked" -mindepth 3 -maxdepth 3 -path '*/debian/changelog')"
[ -f "$changelog" ] || { echo "the source archive holds no debian/changelog"; exit 1; }
tree="$(dirname "$(dirname "$changelog")")"
name="$(dpkg-parsechangelog --file "$changelog" --show-field Source)"
version="$(dpkg-parsechangelog --file "$changelog" --show-field Version)"
mv "$tree" "$work/$name-$version"
(cd "$work" && dpkg-source --build "$name-$version") || exit 1
"$@" "$work/${name}_$version.dsc" || exit 1
echo "the source package ${name}_$version.dsc is lintian-clean"
