#!/usr/bin/env bash
# Checks that scripts/test runs every stage even when one fails, sums up every
# failure at its end (the stage, and the entries that failed in each ctest
# run) and then fails. In a copy of scripts/test and CMakePresets.json, the
# builds' scripts are replaced by ones that print a path as the real ones do
# or fail, scripts/packages.sh by one that installs nothing (and the tools
# that it looks for by names on PATH that are never run), and the project by
# one whose test and sanitizer trees hold an entry that passes, one that
# leaves a mark, and, as the case asks, one that fails or a build that fails;
# cmake and ctest are the real ones.
# Usage: test_command_runs_every_stage.sh SOURCE WORK
set -uo pipefail
from="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work/bin"
for tool in x86_64-w64-mingw32-g++ x86_64-w64-mingw32-objdump wine wineboot wineserver apt-get; do
  printf '#!/bin/sh\necho "%s is not to be run here" >&2\nexit 99\n' "$tool" > "$work/bin/$tool"
  chmod +x "$work/bin/$tool"
done

# CASE WHAT-FAILS EXPECTED-STATUS EXPECTED-LINES...: WHAT-FAILS names the
# stages that fail here (windows-build, web-build, test-build, test-entry,
# sanitize-build, sanitize-entry); each expected line must be in the summary
# at the end.
status=0
check() {
  local case="$1" failing="$2" expected="$3" copy="$work/$1" code summary line tree ok=yes
  shift 3
  mkdir -p "$copy/scripts"
  cp "$from/scripts/test" "$copy/scripts/" && cp "$from/CMakePresets.json" "$copy/" || exit 1
  printf 'ensure_packages() { return 0; }\nensure_node_packages() { return 0; }\n' > "$copy/scripts/packages.sh"
  for step in windows-build web-build; do
    if [[ " $failing " == *" $step "* ]]; then
      printf 'echo "scripts/%s failed here, on purpose" >&2\nexit 3\n' "$step" > "$copy/scripts/$step"
    else
      printf 'echo "%s"\n' "$copy/$step-output" > "$copy/scripts/$step"
    fi
  done
  printf 'touch "%s"\necho "%s"\n' "$copy/package-ran" "$copy/dist" > "$copy/scripts/package"
  cat > "$copy/CMakeLists.txt" << EOF
cmake_minimum_required(VERSION 3.21)
project(stages NONE)
enable_testing()
# The sanitizer preset builds for debugging.
if(CMAKE_BUILD_TYPE STREQUAL Debug)
  set(tree sanitize)
else()
  set(tree test)
endif()
set(failing $failing)
add_test(NAME \${tree}.Passes COMMAND \${CMAKE_COMMAND} -E true)
add_test(NAME \${tree}.LeavesAMark COMMAND \${CMAKE_COMMAND} -E touch \${CMAKE_BINARY_DIR}/ran)
if(\${tree}-entry IN_LIST failing)
  add_test(NAME \${tree}.FailsOnPurpose COMMAND \${CMAKE_COMMAND} -E false)
endif()
if(\${tree}-build IN_LIST failing)
  add_custom_target(breaksOnPurpose ALL COMMAND \${CMAKE_COMMAND} -E false)
endif()
EOF
  (cd "$copy" && PATH="$work/bin:$PATH" bash scripts/test --no-arm64) > "$copy/out" 2> "$copy/err"
  code=$?
  summary="$(sed -n '/^== scripts\/test failed; what failed, in order:$/,$p' "$copy/err")"
  if [ "$expected" = 0 ] && [ "$code" -ne 0 ]; then
    echo "$case: scripts/test failed (status $code) where every stage passes:"
    cat "$copy/err"
    status=1
    return
  fi
  if [ "$expected" != 0 ] && [ "$code" -eq 0 ]; then
    echo "$case: scripts/test succeeded although $failing failed"
    status=1
    return
  fi
  for tree in test sanitize; do
    if [[ " $failing " != *" $tree-build "* ]] && [ ! -e "$copy/build-$tree/ran" ]; then
      echo "$case: scripts/test did not run the $tree tree's tests${failing:+ once $failing had failed}"
      ok=no
    fi
  done
  for line in "$@"; do
    if ! grep -qxF -- "$line" <<< "$summary"; then
      echo "$case: the summary at the end does not say: $line"
      echo "its standard error ends:" && tail -n 8 "$copy/err"
      ok=no
    fi
  done
  if [ "$expected" = 0 ] && [ -n "$summary" ]; then
    echo "$case: scripts/test passed but sums up failures: $summary"
    ok=no
  fi
  if [ -z "$failing" ] && [ ! -e "$copy/package-ran" ]; then
    echo "$case: scripts/test did not make the downloads"
    ok=no
  fi
  if [[ " $failing " == *" windows-build "* || " $failing " == *" web-build "* ]] && [ -e "$copy/package-ran" ]; then
    echo "$case: scripts/test made the downloads although a build that they need failed"
    ok=no
  fi
  if [ "$ok" = yes ]; then
    echo "$case: as expected (status $code)${summary:+; it ends with:}"
    [ -z "$summary" ] || echo "$summary"
  else
    status=1
  fi
}

check everything-passes "" 0
check windows-build-and-entries-fail "windows-build test-entry sanitize-entry" 1 \
  "- the Windows build (scripts/windows-build), so the Windows build's tests and the downloads' are left out" \
  "- the tests: ctest --preset test (status 8), entries that failed: test.FailsOnPurpose" \
  "- the window tests against the sanitizer build: ctest --preset sanitize (status 8), entries that failed: sanitize.FailsOnPurpose"
check web-build-and-test-build-fail "web-build test-build" 1 \
  "- the web build (scripts/web-build), so the page's tests and the downloads' are left out" \
  "- the test build (cmake --preset test), so its tests are left out"
check sanitizer-build-fails "test-entry sanitize-build" 1 \
  "- the tests: ctest --preset test (status 8), entries that failed: test.FailsOnPurpose" \
  "- the sanitizer build (cmake --preset sanitize), so its tests are left out"
exit "$status"
