#!/usr/bin/env bash
# Runs the Debian package's autopkgtest from the source archive, as Debian's
# test machines do, in a testbed that holds a minimal Debian (mmdebstrap's
# apt variant: the essential packages and apt) and only what the package and
# the test's Depends bring, so that a dependency the test leaves undeclared
# (such as make, which cmake only recommends) fails it here too. The testbed
# is a chroot in WORK, of this machine's release and apt sources; /dev, /proc
# and /sys are mounted in it within a mount namespace of the test's own, so
# that nothing outside changes. That takes root: as another user the test is
# skipped, with exit status 77, saying so.
# Usage: autopkgtest.sh PACKAGE.deb SOURCE.tar.gz WORK
set -euo pipefail
package="$1"
source_archive="$2"
work="$3"
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: making the testbed (mmdebstrap) and mounting in it take root"
  exit 77
fi
suite="$(. /etc/os-release && echo "$VERSION_CODENAME")"
sources=()
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -s "$file" ] && sources+=("$file")
done
[ ${#sources[@]} -gt 0 ] || { echo "no apt sources on this machine to make the testbed from"; exit 1; }

rm -rf "$work"
mkdir -p "$work/source"
tar -xzf "$source_archive" -C "$work/source"
source_dir="$(find "$work/source" -mindepth 1 -maxdepth 1 -type d)"
testbed="$work/testbed"
echo "== a minimal $suite in $testbed"
mmdebstrap --quiet --variant=apt "$suite" "$testbed" "${sources[@]}"
# -U: mmdebstrap leaves no package lists in the testbed.
echo "== autopkgtest of $package"
unshare --mount --propagation private sh -c '
  mount --rbind /dev "$1/dev" && mount -t proc proc "$1/proc" && mount -t sysfs sysfs "$1/sys" &&
    exec autopkgtest -U --output-dir "$2/output" "$3" "$4/" -- chroot "$1"' \
  testbed "$testbed" "$work" "$package" "$source_dir"
