#!/usr/bin/env bash
# Builds the downloads again, later, from a copy of the checkout at another
# path and under another umask, and checks that they are byte for byte the
# ones in DIST. When they are not, it names each artifact that differs and
# shows where (diffoscope). The copy's Windows build takes freeglut's source
# from the user's cache, where the first build left it (scripts/windows-build).
# Usage: reproducible.sh CHECKOUT DIST WORK
set -euo pipefail
checkout="$1"
dist="$2"
work="$3"
copy="$work/another-checkout"
[ -f "$dist/SHA256SUMS" ] || { echo "no SHA256SUMS in $dist: run scripts/package first"; exit 1; }
# The source archive tells whether DIST is of the checkout's last commit.
source_archive="$(cd "$dist" && ls plovantricGlut-*[0-9].tar.gz)"
if ! git -C "$checkout" archive --format=tar --prefix="${source_archive%.tar.gz}/" HEAD | gzip -9 -n | cmp -s - "$dist/$source_archive"; then
  echo "$dist is not of the checkout's last commit (its $source_archive differs): run scripts/package again"
  exit 1
fi
rm -rf "$work"
mkdir -p "$work"
umask 077
# The same last commit, then the files as they are in the checkout.
git clone -q --no-hardlinks "$checkout" "$copy"
git -C "$checkout" ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do [ -e "$checkout/$file" ] && printf '%s\0' "$file"; done |
  tar -C "$checkout" --null -T - -cf - | tar -C "$copy" -xf -
echo "== building the downloads again in $copy"
bash "$copy/scripts/package" > /dev/null 2> "$work/package.log" || {
  cat "$work/package.log"
  echo "scripts/package failed in the copy"
  exit 1
}
if cmp -s "$dist/SHA256SUMS" "$copy/dist/SHA256SUMS"; then
  echo "== the same artifacts, byte for byte:"
  cat "$dist/SHA256SUMS"
  exit 0
fi
echo "== the artifacts differ from those in $dist:"
diff "$dist/SHA256SUMS" "$copy/dist/SHA256SUMS" || true
for artifact in $(cut -d' ' -f3 "$dist/SHA256SUMS" "$copy/dist/SHA256SUMS" | sort -u); do
  if cmp -s "$dist/$artifact" "$copy/dist/$artifact"; then
    continue
  fi
  echo "== $artifact differs:"
  if [ -f "$dist/$artifact" ] && [ -f "$copy/dist/$artifact" ]; then
    diffoscope --no-progress --text - "$dist/$artifact" "$copy/dist/$artifact" | head -n 200 || true
  else
    echo "it is made by one of the builds only"
  fi
done
exit 1
