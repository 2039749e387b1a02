#!/usr/bin/env bash
# Runs the Debian package's autopkgtest from the source archive, with
# packaging/debian as its debian/ as in the Debian source package, in a testbed
# that holds a minimal Debian (mmdebstrap's apt variant: the essential
# packages and apt) and only what the package and the test's Depends bring,
# without Recommends, so that a dependency that the test leaves undeclared
# (such as make, which cmake only recommends) fails it. autopkgtest itself
# would install dpkg-dev, and make with it, to unpack the source, so the
# testbed is set up here instead: the Depends of debian/tests/control (one
# stanza) and the package are installed with apt, and each test runs from
# the unpacked source with AUTOPKGTEST_TMP and AUTOPKGTEST_ARTIFACTS set. The
# testbed is a chroot in WORK, of this machine's release and apt sources;
# /dev, /proc and /sys are mounted in it within a mount namespace of the
# test's own, so that nothing outside changes. That takes root, and a root
# filesystem that is a mount of its own (in a bare chroot it is not, and
# its mounts could not be kept private): else the test is skipped, with
# exit status 77, saying why.
# Usage: autopkgtest.sh PACKAGE.deb SOURCE.tar.gz WORK
set -euo pipefail
package="$1"
source_archive="$2"
work="$3"
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: making the testbed (mmdebstrap) and mounting in it take root"
  exit 77
fi
if ! unshare --mount --propagation private true 2> /dev/null; then
  echo "skipped: no private mount namespace here (is / a mount of its own?), so the testbed's mounts would not stay in it"
  exit 77
fi
suite="$(. /etc/os-release && echo "$VERSION_CODENAME")"
sources=()
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -s "$file" ] && sources+=("$file")
done
[ ${#sources[@]} -gt 0 ] || { echo "no apt sources on this machine to make the testbed from"; exit 1; }

rm -rf "$work"
mkdir -p "$work"
testbed="$work/testbed"
echo "== a minimal $suite in $testbed"
# In a mount namespace of its own, so that its mounts in the testbed stay there.
unshare --mount --propagation private mmdebstrap --quiet --variant=apt "$suite" "$testbed" "${sources[@]}"
mkdir -p "$testbed/srv/test/source" "$testbed/srv/test/artifacts"
tar -xzf "$source_archive" -C "$testbed/srv/test/source" --strip-components=1
cp -R "$testbed/srv/test/source/packaging/debian" "$testbed/srv/test/source/debian"
cp "$package" "$testbed/srv/test/"
control="$testbed/srv/test/source/debian/tests/control"
if [ "$(grep -c '^Tests:' "$control")" -ne 1 ]; then
  echo "debian/tests/control has not one stanza: this runs only one"
  exit 1
fi
# The stanza's fields, continuation lines joined; the package itself, named
# in Depends, is the .deb.
field() {
  sed -n "/^$1:/,/^[^ ]/{/^$1:/{s/^$1://;p;d};/^ /p}" "$control" | tr '\n' ' ' | tr -s ' ,' ' '
}
tests="$(field Tests)"
depends="$(field Depends | sed "s/\\bplovantricglut\\b/\\/srv\\/test\\/$(basename "$package")/")"
echo "== the tests$tests, with$depends"
# Runs a command in the testbed, with /dev, /proc and /sys mounted, on the
# testbed's own PATH: the caller's may name folders that only exist outside.
in_testbed() {
  unshare --mount --propagation private sh -c '
    testbed="$1" && shift && mount --rbind /dev "$testbed/dev" && mount -t proc proc "$testbed/proc" &&
      mount -t sysfs sysfs "$testbed/sys" &&
      exec chroot "$testbed" /usr/bin/env PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"' \
    in-testbed "$testbed" "$@"
}
# shellcheck disable=SC2086 # the Depends are words
in_testbed sh -c 'apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -q -y --no-install-recommends "$@"' \
  install $depends > "$work/install.log" 2>&1 || { cat "$work/install.log"; echo "the test's Depends could not be installed"; exit 1; }
status=0
for test in $tests; do
  echo "== $test"
  in_testbed sh -c 'cd /srv/test/source && tmp="$(mktemp -d)" &&
    AUTOPKGTEST_TMP="$tmp" AUTOPKGTEST_ARTIFACTS=/srv/test/artifacts "debian/tests/$1"' run "$test" || {
    echo "== $test failed"
    status=1
  }
done
exit "$status"
