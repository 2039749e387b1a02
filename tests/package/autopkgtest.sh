#!/usr/bin/env bash
# Runs the Debian package's autopkgtest with autopkgtest itself, which reads
# debian/tests/control as Debian's CI does (Depends with versions and
# alternatives, restrictions, a time limit per test), from the source
# archive with packaging/debian as its debian/, on the package installed in
# a testbed (testbed.sh) that holds a minimal Debian (mmdebstrap's apt
# variant: the essential packages and apt, and apt-utils, with which
# autopkgtest installs the .deb) and what the package's and the tests'
# Depends bring, without Recommends, so that a dependency that a test leaves
# undeclared (such as make, which cmake only recommends) fails it. The tree
# is given as a built one (it has a debian/files), which autopkgtest runs as
# it is; an unbuilt one it would unpack with dpkg-source, installing
# dpkg-dev, and make with it. Every test must pass. Then the same again
# with the package's program made one that opens no window: every test
# that runs it must fail, and autopkgtest must say so, so that a test that
# hides its status or runs a program other than the installed one fails
# here. The testbed is seen through an overlay in a mount and network
# namespace of the test's own (loopback only), and autopkgtest's chroot
# backend runs in it; nothing outside changes. Without root or a private
# mount namespace the test is skipped, with exit status 77, saying why.
# Usage: autopkgtest.sh PACKAGE.deb SOURCE.tar.gz WORK [TIMEOUT-SECONDS]
set -euo pipefail
package="$1"
source_archive="$2"
work="$3"
timeout="${4:-900}"
. "$(dirname "$0")/testbed.sh"
testbed_can_run || exit 77

rm -rf "$work"
mkdir -p "$work/source"
tar -xzf "$source_archive" -C "$work/source" --strip-components=1
cp -R "$work/source/packaging/debian" "$work/source/debian"
touch "$work/source/debian/files"
name="$(dpkg-deb --field "$package" Package)"

# The Depends of every test, but the package itself (by its name or as @,
# every package of the source), and the package's own.
depends="$({ awk '/^#/ { next } /^[A-Za-z-]+:/ { field = tolower($1) } field == "depends:" { sub(/^[Dd]epends:/, ""); print }' \
    "$work/source/debian/tests/control" | tr '\n' ' ' | tr ',' '\n'
  echo
  dpkg-deb --field "$package" Depends | tr ',' '\n'; } |
  sed 's/^[[:space:]]*//; s/[[:space:]]*$//' | grep -v -E "^(@|$name)([[:space:](]|\$)" | grep . | paste -s -d, | sed 's/,/, /g')"
trap 'drop_testbed "$work/installed-bed"; drop_testbed "$work/wrong-bed"; rm -rf "$work/cache"' EXIT
testbed="$(cached_testbed autopkgtest apt "$depends" "$work/cache")"

# run_autopkgtest OUTPUT PACKAGE.deb BED: autopkgtest's exit status, its
# summary in OUTPUT/summary, the testbed seen through an overlay in BED. It
# runs in an environment of its own: the chroot backend hands its own on to
# the tests, and the caller's (a TMPDIR, an XDG_CACHE_HOME, a PATH of
# folders outside) would name what the testbed lacks. The factor of the
# harness's waits goes on.
run_autopkgtest() {
  local status=0
  in_testbed "$testbed" "$3" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
    ${PLOVANTRIC_TIMEOUT_SCALE:+PLOVANTRIC_TIMEOUT_SCALE="$PLOVANTRIC_TIMEOUT_SCALE"} \
    autopkgtest --output-dir "$1" --timeout-test="$timeout" \
    "$2" "$work/source/" -- chroot "$3/root" > "$1.log" 2>&1 || status=$?
  return "$status"
}

# The package again, its program one that ends at once, opening no window.
mkdir -p "$work/wrong"
dpkg-deb --raw-extract "$package" "$work/wrong/tree"
printf '#!/bin/sh\nexit 0\n' > "$work/wrong/tree/usr/bin/plovantricGlut"
dpkg-deb --root-owner-group --build "$work/wrong/tree" "$work/wrong/$(basename "$package")" > /dev/null

# Both at once, each on an overlay of its own: most of a run is autopkgtest
# setting up and the tests being built, which leaves processors idle.
echo "== the package's autopkgtest, in the testbed $testbed, and the same with a program that opens no window"
run_autopkgtest "$work/installed" "$package" "$work/installed-bed" &
installed=$!
run_autopkgtest "$work/wrong/output" "$work/wrong/$(basename "$package")" "$work/wrong-bed" &
wrong=$!
status=0
wait "$installed" || status=$?
wrong_status=0
wait "$wrong" || wrong_status=$?

cat "$work/installed.log"
if [ "$status" -ne 0 ]; then
  echo "== autopkgtest failed (exit status $status; 2: a test skipped, 4: one failed, 8: none ran, 12: the package is wrong, 16: the testbed failed)"
  exit 1
fi
echo "== the same, with a program that opens no window in the package: each test must fail"
tests="$(awk '/^Tests:/ { sub(/^Tests:/, ""); gsub(/,/, " "); print }' "$work/source/debian/tests/control")"
passed="$(for test in $tests; do grep -E "^$test +(PASS|SKIP)" "$work/wrong/output/summary" || true; done)"
if [ "$wrong_status" -ne 4 ] || [ -n "$passed" ]; then
  cat "$work/wrong/output.log"
  echo "== with a program that opens no window, autopkgtest ended with status $wrong_status, not 4 (a test failed), or a test did not fail:"
  printf '%s\n' "$passed"
  exit 1
fi
cat "$work/wrong/output/summary"
echo "== every test passed on the package's program, and failed on a program that opens no window"
