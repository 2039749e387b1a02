#!/bin/sh
# Checks that each download holds what its name says, of the version
# VERSION (Debian's DEBIAN-VERSION): every member of an archive in its one
# top folder, of the download's name; the source download's product.txt and
# changelog of that version; each Debian package's own version, changelog,
# manual page and metainfo. (The Windows executable's version is
# package.WindowsExecutableHasItsResourcesAndIsStripped's; the web page
# carries none.) So a download named for one version that holds another
# fails here.
# Usage: versions.sh DIST VERSION DEBIAN-VERSION WORK
dist="$1"
version="$2"
debian_version="$3"
work="$4"
rm -rf "$work" && mkdir -p "$work" || exit 1
status=0
# says FILE WHAT FOUND: FILE's WHAT is FOUND, which must be WANTED.
says() {
  if [ "$3" = "$4" ]; then
    echo "$1: $2 is $3"
  else
    echo "$1: $2 is '$3', not $4"
    status=1
  fi
}

for archive in "$dist/plovantricGlut-$version.tar.gz" "$dist/plovantricGlut-$version-web.tar.gz" \
  "$dist/plovantricGlut-$version-windows-x86_64.zip"; do
  name="${archive##*/}"
  name="${name%.tar.gz}"
  name="${name%.zip}"
  case "$archive" in
    *.zip) members="$(unzip -Z1 "$archive")" ;;
    *) members="$(tar -tzf "$archive")" ;;
  esac || { echo "$archive cannot be listed"; status=1; continue; }
  says "${archive##*/}" "its members' top folders" "$(printf '%s\n' "$members" | cut -d/ -f1 | sort -u | paste -s -d' ')" "$name"
done

source="plovantricGlut-$version"
tar -xzf "$dist/$source.tar.gz" -C "$work" "$source/product.txt" "$source/packaging/debian/changelog" || status=1
says "$source.tar.gz" "product.txt's version" "$(sed -n 's/^version = //p' "$work/$source/product.txt")" "$version"
says "$source.tar.gz" "its changelog's version" \
  "$(dpkg-parsechangelog --file "$work/$source/packaging/debian/changelog" --show-field Version)" "$debian_version"

for deb in "$dist"/plovantricglut_*.deb; do
  name="${deb##*/}"
  tree="$work/${name%.deb}"
  dpkg-deb --extract "$deb" "$tree" || { status=1; continue; }
  says "$name" "its Version" "$(dpkg-deb --field "$deb" Version)" "$debian_version"
  zcat "$tree/usr/share/doc/plovantricglut/changelog.Debian.gz" > "$tree.changelog"
  says "$name" "its changelog's version" "$(dpkg-parsechangelog --file "$tree.changelog" --show-field Version)" \
    "$debian_version"
  says "$name" "its manual page's version" \
    "$(zcat "$tree/usr/share/man/man1/plovantricGlut.1.gz" | sed -n 's/^\.TH [^ ]* [0-9]* "[^"]*" "[^ ]* \([^"]*\)".*/\1/p')" \
    "$version"
  says "$name" "its metainfo's latest release" \
    "$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$tree"/usr/share/metainfo/*.metainfo.xml | head -n 1)" "$version"
done
[ -n "$(ls "$dist"/plovantricglut_*.deb 2> /dev/null)" ] || { echo "no Debian package in $dist"; status=1; }
exit "$status"
