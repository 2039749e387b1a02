#!/usr/bin/env bash
# Builds the downloads again, later, from the source archive in DIST as a
# user unpacks it (no git), on another filesystem (tmpfs), under another
# locale and umask, from files of another owner (when run as root), and
# checks that they are byte for byte the ones in DIST, the source archive
# included. Changes in the checkout since its last commit
# are copied over the unpacked archive, since the other downloads are built
# from the files as they are. When the downloads differ, it names each one
# and shows where (diffoscope).
# The copy's Windows build takes freeglut's source from the user's cache,
# where the first build left it (scripts/windows-build).
# OPTIONS go to scripts/package, as they went to the build that made DIST.
# Where PLOVANTRIC_REBUILT_DIST names the downloads of such a build made
# already (CI, .ci/run, builds them so before it builds DIST in the unpacked
# source download), they are compared instead of built a third time: this
# checks that they were built on another filesystem and, when run as root,
# from files of another owner (the locale and umask leave no trace to check:
# scripts/package sets its own umask).
# Usage: reproducible.sh CHECKOUT DIST WORK [OPTIONS...]
set -euo pipefail
checkout="$1"
dist="$2"
work="$3"
shift 3
[ -f "$dist/SHA256SUMS" ] || { echo "no SHA256SUMS in $dist: run scripts/package first"; exit 1; }
source_archive="$(cd "$dist" && ls plovantricGlut-*[0-9].tar.gz)"
name="${source_archive%.tar.gz}"

rm -rf "$work"
mkdir -p "$work"
filesystem="$(stat -f -c %T "$checkout")"
uncommitted=no
if [ -n "${PLOVANTRIC_REBUILT_DIST:-}" ]; then
  other="$PLOVANTRIC_REBUILT_DIST"
  built_in="$(dirname "$other")"
  [ -f "$other/SHA256SUMS" ] || { echo "no SHA256SUMS in PLOVANTRIC_REBUILT_DIST ($other)"; exit 1; }
  # What the build there was made under, as far as it shows in its files.
  if [ "$(stat -f -c %T "$other")" = "$filesystem" ]; then
    echo "PLOVANTRIC_REBUILT_DIST ($other) is on a filesystem of the checkout's kind ($filesystem), not another"
    exit 1
  fi
  if [ "$(id -u)" -eq 0 ] && [ "$(stat -c %u:%g "$built_in/product.txt")" != 65534:65534 ]; then
    echo "the files that PLOVANTRIC_REBUILT_DIST ($other) was built from are not of another owner" \
      "($(stat -c %u:%g "$built_in/product.txt"))"
    exit 1
  fi
  echo "== the downloads built already in $built_in ($(stat -f -c %T "$other"), files of" \
    "$(stat -c %u:%g "$built_in/product.txt")), compared rather than built again"
else
  # The copy goes on a filesystem of another kind than the checkout's.
  if [ ! -d /dev/shm ] || [ "$(stat -f -c %T /dev/shm)" = "$filesystem" ]; then
    echo "no filesystem of another kind than the checkout's ($filesystem) at /dev/shm to build the copy on"
    exit 1
  fi
  copies="$(mktemp -d /dev/shm/plovantricGlut-reproduced.XXXXXX)"
  copy="$copies/$name"
  other="$copy/dist"
  # What the copy made stays in WORK, for a look when they differ.
  trap 'if [ -d "$copy/dist" ]; then cp -R "$copy/dist" "$work/copy-dist"; fi; rm -rf "$copies"' EXIT
  tar -xzf "$dist/$source_archive" -C "$copies"
  # Root's own files would give an archive that keeps its builder's owner the
  # same 0/0 that the downloads' archives must hold.
  if [ "$(id -u)" -eq 0 ]; then
    chown -R 65534:65534 "$copies"
  fi

  if [ -e "$checkout/.git" ]; then
    mkdir "$work/last-commit"
    git -C "$checkout" archive --format=tar HEAD | tar -C "$work/last-commit" -xf -
    if ! diff -r -q "$work/last-commit" "$copy"; then
      echo "$dist is not of the checkout's last commit (its $source_archive differs): run scripts/package again"
      exit 1
    fi
    if [ -n "$(git -C "$checkout" status --porcelain)" ]; then
      uncommitted=yes
      git -C "$checkout" diff --name-only -z --no-renames HEAD | while IFS= read -r -d '' file; do
        rm -f "$copy/$file"
      done
      { git -C "$checkout" diff --name-only -z --no-renames --diff-filter=d HEAD
        git -C "$checkout" ls-files -z --others --exclude-standard; } |
        tar -C "$checkout" --null -T - -cf - | tar -C "$copy" -xf -
    fi
  fi

  echo "== building the downloads again in $copy ($(stat -f -c %T "$copy"), LC_ALL=C.UTF-8, umask 077, files of $(stat -c %u:%g "$copy"))"
  (umask 077 && env -u SOURCE_DATE_EPOCH LANG=C.UTF-8 LC_ALL=C.UTF-8 bash "$copy/scripts/package" "$@") > /dev/null 2> "$work/package.log" || {
    cat "$work/package.log"
    echo "scripts/package failed in the copy"
    exit 1
  }
fi
sums() {
  if [ "$uncommitted" = yes ]; then grep -vF "  $source_archive" "$1/SHA256SUMS"; else cat "$1/SHA256SUMS"; fi
}
if [ "$uncommitted" = yes ]; then
  echo "== the checkout has changes since its last commit, so $source_archive (of the last commit) is not compared"
fi
if [ "$(sums "$dist")" = "$(sums "$other")" ]; then
  echo "== the same downloads, byte for byte:"
  sums "$dist"
  exit 0
fi
echo "== the downloads differ from those in $dist:"
diff <(sums "$dist") <(sums "$other") || true
for artifact in $( (sums "$dist"; sums "$other") | cut -d' ' -f3 | sort -u); do
  if cmp -s "$dist/$artifact" "$other/$artifact"; then
    continue
  fi
  echo "== $artifact differs:"
  if [ -f "$dist/$artifact" ] && [ -f "$other/$artifact" ]; then
    diffoscope --no-progress --text - "$dist/$artifact" "$other/$artifact" | head -n 200 || true
  else
    echo "it is made by one of the builds only"
  fi
done
exit 1
