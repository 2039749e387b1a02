#!/usr/bin/env bash
# Builds the Debian source package's binaries as Debian's build daemons do
# (sbuild): in a testbed (testbed.sh) of mmdebstrap's buildd variant (the
# essential packages, apt and build-essential) with only what Build-Depends
# brings, its tests on (no nocheck), with no network, as a user who is not
# root and whose home does not exist, so that a build dependency that the
# tests need and Build-Depends lacks fails the build; the factor of the
# harness's waits (PLOVANTRIC_TIMEOUT_SCALE) is the test's. The source
# package is unpacked there with dpkg-source. Without root or a private mount namespace
# the test is skipped, with exit status 77, saying why.
# Usage: buildd.sh WORK JOBS SOURCE.dsc
set -euo pipefail
work="$1"
jobs="$2"
dsc="$(realpath "$3")"
. "$(dirname "$0")/testbed.sh"
testbed_can_run || exit 77

rm -rf "$work"
mkdir -p "$work"
trap 'drop_testbed "$work"; rm -rf "$work/cache"' EXIT
# The Build-Depends fields of the .dsc, with their profiles and architectures, as apt reads them.
depends="$(awk '/^[A-Za-z-]+:/ { field = tolower($1) } field ~ /^build-depends(-arch)?:$/ {
  sub(/^[A-Za-z-]+:/, ""); print }' "$dsc" | tr '\n' ' ' | sed 's/[[:space:]]\+/ /g; s/^ //; s/ $//')"
testbed="$(cached_testbed buildd buildd "$depends" "$work/cache")"

echo "== the binaries of $(basename "$dsc"), built with their tests in the testbed $testbed"
status=0
# env by its path: chroot looks its command up on the caller's PATH, whose
# folders (CI's, say) the testbed lacks.
in_testbed "$testbed" "$work" sh -c '
  root="$1" dsc="$2" jobs="$3" scale="$4"
  mkdir -m 0755 "$root/build" && cp "$dsc" "${dsc%/*}"/*.orig.tar.* "${dsc%/*}"/*.debian.tar.* "$root/build/" && chown -R nobody:nogroup "$root/build" &&
    exec chroot --userspec=nobody:nogroup "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
      HOME=/sbuild-nonexistent LC_ALL=C.UTF-8 DEB_BUILD_OPTIONS="parallel=$jobs" PLOVANTRIC_TIMEOUT_SCALE="$scale" \
      sh -c "cd /build && dpkg-source --extract *.dsc source && cd source && dpkg-buildpackage --build=any --no-sign"' \
  build "$work/root" "$dsc" "$jobs" "${PLOVANTRIC_TIMEOUT_SCALE:-1}" > "$work/build.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  tail -n 150 "$work/build.log"
  echo "== the build failed (exit status $status); its whole log is $work/build.log"
  exit 1
fi
# A build whose tests were left out would pass as well, without this.
if ! grep -E '^100% tests passed, 0 tests failed out of [1-9]' "$work/build.log"; then
  echo "== the build ran no tests (no ctest summary in $work/build.log)"
  exit 1
fi
(cd "$work/upper/build" && ls ./*.deb)
echo "== built, with the package's tests passing, as a build daemon builds it"
