#!/bin/sh
# Checks the AppStream metainfo that a Debian package installs, as a software
# centre's catalogue would take it: valid under appstreamcli's pedantic
# checks (leaving out the network), with no issue at all where AppStream 1.0
# or later validates it (--strict); one release for each upstream version in
# the package's changelog, with the date of that version's first entry; and
# composed from the package's files into a catalogue entry with its id that
# launches the desktop entry, provides the binary and shows the icon.
# AppStream 0.16 (Debian 12) takes the developer element, new in 1.0, for an
# unknown tag, an info, so there it validates without --strict.
# Usage: metainfo.sh APPSTREAMCLI PACKAGE.deb WORK
appstreamcli="$1"
package="$2"
work="$3"
id=io.github.plovantricglut.plovantricglut
tree="$work/tree"
rm -rf "$work" && mkdir -p "$work" && dpkg-deb --extract "$package" "$tree" || exit 1
metainfo="$tree/usr/share/metainfo/$id.metainfo.xml"
[ -f "$metainfo" ] || { echo "the package holds no usr/share/metainfo/$id.metainfo.xml"; exit 1; }
strict=--strict
case "$("$appstreamcli" --version)" in
  *"version: 0."*) strict="" ;;
esac
status=0
"$appstreamcli" validate --pedantic $strict --no-net --explain "$metainfo" || status=1

releases="$(sed -n 's/.*<release version="\([^"]*\)" date="\([^"]*\)".*/\1 \2/p' "$metainfo")"
zcat "$tree/usr/share/doc/plovantricglut/changelog.Debian.gz" > "$work/changelog" || exit 1
# Newest first, as the changelog lists them; a version's date is that of its
# oldest entry, the first Debian revision of it.
# One version per entry: --all alone would print only the first one.
entries="$(dpkg-parsechangelog --file "$work/changelog" --all --format rfc822 --show-field Version | grep . |
  while read -r version; do
  printf '%s %s\n' "${version%-*}" "$(date -u -d "$(dpkg-parsechangelog --file "$work/changelog" --from "$version" --to "$version" --show-field Date)" +%F)"
done | awk '{ date[$1] = $2 } !seen[$1]++ { order[++n] = $1 } END { for (i = 1; i <= n; i++) print order[i], date[order[i]] }')"
if [ "$releases" != "$entries" ]; then
  printf 'the metainfo'"'"'s releases:\n%s\ndo not match the changelog'"'"'s upstream versions:\n%s\n' "$releases" "$entries"
  status=1
fi

"$appstreamcli" compose --no-net --origin=plovantricglut --result-root="$work/catalogue" \
  --hints-dir="$work/hints" "$tree" || status=1
catalogue="$(zcat "$work/catalogue/usr/share/swcatalog/xml/plovantricglut.xml.gz" 2> /dev/null)"
for wanted in "<id>$id</id>" '<launchable type="desktop-id">plovantricGlut.desktop</launchable>' \
  '<binary>plovantricGlut</binary>' '<icon type="cached" width="64" height="64">'; do
  case "$catalogue" in
    *"$wanted"*) ;;
    *) echo "the composed catalogue lacks $wanted"; status=1 ;;
  esac
done
[ "$status" -eq 0 ] && echo "the metainfo is valid, its releases are the changelog's, and it composes into a catalogue entry"
exit "$status"
