#!/bin/sh
# Checks the AppStream metainfo that a Debian package installs, as a software
# centre's catalogue would take it: valid under appstreamcli's pedantic
# checks (leaving out the screenshot's download), one release for each entry
# of the package's changelog, with its version and date, and composed from the
# package's files into a catalogue entry that launches the desktop entry and
# shows the icon.
# Usage: metainfo.sh APPSTREAMCLI PACKAGE.deb WORK
appstreamcli="$1"
package="$2"
work="$3"
id=io.github.plovantricglut.plovantricglut
tree="$work/tree"
rm -rf "$work" && mkdir -p "$work" && dpkg-deb --extract "$package" "$tree" || exit 1
metainfo="$tree/usr/share/metainfo/$id.metainfo.xml"
[ -f "$metainfo" ] || { echo "the package holds no usr/share/metainfo/$id.metainfo.xml"; exit 1; }
# A homepage is a fact that the project lacks yet (see "The Debian package"
# in docs/downloads.md):
# AppStream 1.0 warns that it is missing, 0.16 does not know the check.
homepage=""
case "$("$appstreamcli" --version)" in
  *"version: 0."*) ;;
  *) homepage=--override=url-homepage-missing=info ;;
esac
status=0
"$appstreamcli" validate --pedantic --no-net --explain $homepage "$metainfo" || status=1

releases="$(sed -n 's/.*<release version="\([^"]*\)" date="\([^"]*\)".*/\1 \2/p' "$metainfo")"
zcat "$tree/usr/share/doc/plovantricglut/changelog.gz" > "$work/changelog"
entries="$(dpkg-parsechangelog --file "$work/changelog" --all --show-field Version | while read -r version; do
  printf '%s %s\n' "$version" "$(date -u -d "$(dpkg-parsechangelog --file "$work/changelog" --from "$version" --to "$version" --show-field Date)" +%F)"
done)"
if [ "$releases" != "$entries" ]; then
  printf 'the metainfo'"'"'s releases:\n%s\ndo not match the changelog'"'"'s entries:\n%s\n' "$releases" "$entries"
  status=1
fi

"$appstreamcli" compose --no-net --origin=plovantricglut --result-root="$work/catalogue" \
  --hints-dir="$work/hints" "$tree" || status=1
catalogue="$(zcat "$work/catalogue/usr/share/swcatalog/xml/plovantricglut.xml.gz" 2> /dev/null)"
for wanted in "<id>$id</id>" '<launchable type="desktop-id">plovantricGlut.desktop</launchable>' \
  '<icon type="cached" width="64" height="64">'; do
  case "$catalogue" in
    *"$wanted"*) ;;
    *) echo "the composed catalogue lacks $wanted"; status=1 ;;
  esac
done
[ "$status" -eq 0 ] && echo "the metainfo is valid, its releases are the changelog's, and it composes into a catalogue entry"
exit "$status"
