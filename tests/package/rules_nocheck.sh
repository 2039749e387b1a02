#!/bin/sh
# Checks debian/rules' choice of building the tests, by what it would have
# dh_auto_configure pass to CMake (make -n): BUILD_TESTING on when nocheck is
# given neither as a build option nor as a build profile, off when it is
# given as either.
# Usage: rules_nocheck.sh RULES
rules="$1"
status=0
# Each case: BUILD_TESTING|DEB_BUILD_OPTIONS|DEB_BUILD_PROFILES, whose words
# are separated by spaces, as dpkg and debhelper read them.
while IFS='|' read -r wanted options profiles; do
  command="$(env DEB_BUILD_OPTIONS="$options" DEB_BUILD_PROFILES="$profiles" \
    make --no-print-directory -n -f "$rules" override_dh_auto_configure)" || { status=1; continue; }
  case "$command" in
    *"-DBUILD_TESTING=$wanted"*) echo "with DEB_BUILD_OPTIONS='$options' DEB_BUILD_PROFILES='$profiles': $command" ;;
    *) echo "with DEB_BUILD_OPTIONS='$options' DEB_BUILD_PROFILES='$profiles', debian/rules runs '$command', not BUILD_TESTING=$wanted"
       status=1 ;;
  esac
done <<EOF_CASES
ON||
ON|parallel=4|
ON|nocheckx|noudeb
OFF|nocheck|
OFF|parallel=4 nocheck|
OFF||nocheck
OFF|nocheck|nocheck
OFF||cross nocheck
EOF_CASES
exit "$status"
