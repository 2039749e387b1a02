#!/usr/bin/env bash
# Makes a release as a maintainer would, in a clone of CHECKOUT (its last
# commit and the changes since, committed there; in an unpacked source
# download, or with no git on PATH, a copy of its files): scripts/release
# of the next version (1.0 gives 1.1), committed, then scripts/package
# without the arm64 package (built like this machine's, which the clone's
# checks cover), and the clone's own checks of what the version and the
# changelog's entries touch, on its downloads; then the same for a new
# Debian revision of that version (1.1-2). Each download of the new
# version, inside too; the packages lintian-clean with two and three
# changelog entries and the metainfo's releases matching them; the source package;
# debian/watch; the facts check and the links between the docs. The clone
# is removed when they pass. Its Closure Compiler is CHECKOUT's (its npm
# packages, pinned), so that nothing is fetched, and so is its Windows
# toolkit (freeglut, built for MinGW-w64), and its test tree takes
# the web harness's NODE_MODULES, which its configuring asks for.
# Usage: release.sh CHECKOUT WORK NODE_MODULES
set -euo pipefail
checkout="$1"
work="$2"
node_modules="$3"
rm -rf "$work"
mkdir -p "$work"
clone="$work/clone"
git=no
if [ -e "$checkout/.git" ] && command -v git > /dev/null; then
  git=yes
  git clone --quiet "$checkout" "$clone"
  git -C "$clone" config user.name "release test"
  git -C "$clone" config user.email "release-test@localhost"
  # The checkout's changes since its last commit, as they are.
  git -C "$checkout" diff --binary HEAD | git -C "$clone" apply --allow-empty --index
  git -C "$checkout" ls-files -z --others --exclude-standard | tar -C "$checkout" --null -T - -cf - | tar -C "$clone" -xf -
  git -C "$clone" add -A && git -C "$clone" commit --quiet --allow-empty -m "The work tree's changes"
else
  # The files, without what builds made.
  mkdir "$clone"
  tar -C "$checkout" --exclude=./.git --exclude='./build*' --exclude=./dist -cf - . | tar -C "$clone" -xf -
fi

current="$(sed -n 's/^version = //p' "$clone/product.txt")"
next="${current%.*}.$((${current##*.} + 1))"
# share FOLDER: CHECKOUT's built FOLDER, copied into the clone, hard-linked
# where the two share a filesystem: nothing writes to it.
share() {
  mkdir -p "$clone/$(dirname "$1")"
  cp -al "$checkout/$1" "$clone/$(dirname "$1")/" 2> /dev/null || cp -a "$checkout/$1" "$clone/$(dirname "$1")/"
}
[ ! -d "$checkout/build-web/closure/node_modules" ] || share build-web/closure
# Likewise the Windows toolkit that scripts/windows-build built from freeglut's source, and that source: a release
# changes neither, and building them again took a third of the test's time on two processors.
if [ -f "$checkout/build-windows/freeglut/include/GL/glut.h" ] && [ -d "$checkout/build-windows/freeglut-source" ]; then
  share build-windows/freeglut
  share build-windows/freeglut-source
fi
checks=(facts.EveryFileAgreesWithTheProductFacts docs.LinksLeadSomewhere package.ChecksumsListEveryDownload
  package.EveryDownloadHoldsTheVersionItsNameSays package.DebianSourceIsLintianClean package.DebHoldsItsFiles
  package.DebIsLintianClean package.DebManualPageIsMandocClean package.DebMetainfoIsValid
  package.DebianWatchFindsTheSourceDownload)
status=0
# The next version, then a new Debian revision of it.
for release in "$next" "$next-2"; do
  echo "== scripts/release $release, in $clone"
  (cd "$clone" && scripts/release "$release" "A release made by a test.")
  [ "$git" = no ] || git -C "$clone" commit --quiet -am "Release $release"
  echo "== scripts/package --no-arm64"
  (cd "$clone" && scripts/package --no-arm64) > "$work/package.log" 2>&1 || {
    tail -n 100 "$work/package.log"
    echo "scripts/package failed in the clone; its log is $work/package.log"
    exit 1
  }
  echo "== the clone's checks of its downloads"
  cmake --preset test -S "$clone" -DPLOVANTRIC_WINDOWS_EXE="$clone/build-windows/bin/plovantricGlut.exe" \
    -DPLOVANTRIC_WEB_PAGE="$clone/build-web" -DPLOVANTRIC_NODE_MODULES="$node_modules" -DPLOVANTRIC_DIST="$clone/dist" \
    -DPLOVANTRIC_ARM64=OFF > "$work/configure.log" 2>&1 || {
    cat "$work/configure.log"
    exit 1
  }
  ls "$clone/dist"
  ctest --test-dir "$clone/build-test" --output-on-failure --parallel 4 \
    -R "^($(IFS='|' && echo "${checks[*]}" | sed 's/\./\\./g'))\$" > "$work/ctest-$release.log" 2>&1 || status=$?
  cat "$work/ctest-$release.log"
  # Each check, by its name: a name that no longer names one must not pass unseen.
  for check in "${checks[@]}"; do
    grep -qE " Test +#[0-9]+: ${check//./\\.} \.+ +Passed" "$work/ctest-$release.log" ||
      { echo "$check did not pass for $release"; status=1; }
  done
  [ "$status" -eq 0 ] || break
done
# The clone stays for a look when a check failed.
[ "$status" -ne 0 ] || rm -rf "$clone"
exit "$status"
