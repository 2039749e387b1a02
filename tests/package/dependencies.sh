#!/usr/bin/env bash
# Checks the dependencies that three files keep, each in its own words,
# against each other: the sets that scripts/packages.sh installs, the
# Build-Depends of packaging/debian/control and the Depends of
# packaging/debian/tests/control. Every package that the Debian files name
# is one that the scripts install (debhelper-compat is debhelper's,
# valgrind-if-available valgrind's, the package itself is left out); and
# the autopkgtest, which builds and runs the window tests without memcheck,
# depends on every package of the scripts' build and test sets but valgrind.
# (That each Debian file names all it needs is proven by the package's
# autopkgtest and its build as a build daemon builds it, in testbeds with
# only what they name.)
# Usage: dependencies.sh PROJECT
set -euo pipefail
project="$1"
# The names in a Depends-like field of FILE, one a line: no versions,
# architectures, profiles or alternatives but the first.
names() {
  awk -v field="$2" '/^#/ { next } /^[A-Za-z-]+:/ { in_field = (tolower($1) == tolower(field) ":") }
    in_field { sub(/^[A-Za-z-]+:/, ""); print }' "$1" | tr ',' '\n' |
    sed 's/|.*//; s/[[(<].*//; s/[[:space:]]//g' | grep . | sort -u
}
scripts="$(bash -c '. "$1/scripts/packages.sh" && printf "%s\n" "${build_packages[@]}" "${test_packages[@]}" "${package_packages[@]}"' \
  sets "$project" | sort -u)"
build_depends="$(names "$project/packaging/debian/control" Build-Depends |
  sed 's/^debhelper-compat$/debhelper/; s/^valgrind-if-available$/valgrind/')"
test_depends="$(names "$project/packaging/debian/tests/control" Depends | grep -vx plovantricglut)"
status=0
for name in $build_depends $test_depends; do
  grep -qx "$name" <<< "$scripts" || { echo "packaging/debian names $name, which scripts/packages.sh does not install"; status=1; }
done
for name in $(bash -c '. "$1/scripts/packages.sh" && printf "%s\n" "${build_packages[@]}" "${test_packages[@]}"' sets "$project" |
  grep -vx valgrind | sort -u); do
  grep -qx "$name" <<< "$test_depends" ||
    { echo "scripts/packages.sh installs $name to build or run the tests, and debian/tests/control does not depend on it"; status=1; }
done
[ "$status" -eq 0 ] && echo "the Debian files' dependencies are the scripts' packages:" $build_depends $test_depends
exit "$status"
