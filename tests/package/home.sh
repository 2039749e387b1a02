#!/bin/sh
# Checks that the project names one home wherever it states one, the home
# that its AppStream id io.github.OWNER.REPO stands for
# (https://github.com/OWNER/REPO): the Debian package's Homepage, its
# copyright file's Source and Upstream-Contact, its metainfo's homepage and
# bug tracker; and, in the source, the Debian package's upstream metadata,
# its watch file, and every GitHub address in the packaging, the docs, the
# README and AUTHORS.
# Usage: home.sh PACKAGE.deb SOURCE WORK
package="$1"
source="$2"
work="$3"
rm -rf "$work" && mkdir -p "$work" && dpkg-deb --extract "$package" "$work/tree" || exit 1
metainfo="$(find "$work/tree/usr/share/metainfo" -name '*.metainfo.xml')"
id="$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")"
case "$id" in
  io.github.*.*.*) echo "the AppStream id $id has more parts than io.github.OWNER.REPO"; exit 1 ;;
  io.github.*.*) ;;
  *) echo "the AppStream id '$id' is not of the form io.github.OWNER.REPO"; exit 1 ;;
esac
owner_repo="$(echo "${id#io.github.}" | tr . /)"
home="https://github.com/$owner_repo"
status=0
# same WHAT WANTED GOT
same() {
  if [ "$3" != "$2" ]; then
    echo "$1 is '$3', not '$2'"
    status=1
  fi
}
field() { # FILE FIELD: the value of a deb822 field, from the first paragraph that has it
  sed -n "s/^$2: *//p" "$1" | head -n 1
}
copyright="$work/tree/usr/share/doc/plovantricglut/copyright"
upstream="$source/packaging/debian/upstream/metadata"
same "the package's Homepage" "$home" "$(dpkg-deb --field "$package" Homepage)"
same "the copyright file's Source" "$home" "$(field "$copyright" Source)"
same "the copyright file's Upstream-Contact" "$home/issues" "$(field "$copyright" Upstream-Contact)"
same "the metainfo's homepage" "$home" "$(sed -n 's:.*<url type="homepage">\(.*\)</url>.*:\1:p' "$metainfo")"
same "the metainfo's bug tracker" "$home/issues" "$(sed -n 's:.*<url type="bugtracker">\(.*\)</url>.*:\1:p' "$metainfo")"
same "the upstream metadata's Repository" "$home.git" "$(field "$upstream" Repository)"
same "the upstream metadata's Repository-Browse" "$home" "$(field "$upstream" Repository-Browse)"
same "the upstream metadata's Bug-Database" "$home/issues" "$(field "$upstream" Bug-Database)"
same "the upstream metadata's Bug-Submit" "$home/issues/new" "$(field "$upstream" Bug-Submit)"
grep -qF "https://api.github.com/repos/$owner_repo/releases" "$source/packaging/debian/watch" &&
  grep -qF "$home/releases/download/" "$source/packaging/debian/watch" ||
  { echo "packaging/debian/watch does not look for the releases of $home"; status=1; }
others="$(cd "$source" && grep -rhoE 'https?://(www\.)?github\.com/[A-Za-z0-9_.-]+/[A-Za-z0-9_.-]+' \
  packaging docs README.md AUTHORS | sed 's/\.*$//; s/\.git$//' | sort -u | grep -vxF "$home")"
[ -z "$others" ] || { echo "the source names other GitHub homes than $home:" $others; status=1; }
[ "$status" -eq 0 ] && echo "the project names one home, $home, the one its AppStream id $id stands for"
exit "$status"
