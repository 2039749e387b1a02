# What the test folders share (tests/ and its windows/, web/ and package/): how long ctest lets an entry run and how
# much of the machine it counts the entry as taking, and the functions that add the entries, so that every folder
# adds its tests alike. Included by tests/CMakeLists.txt, after find_package(GTest) and include(GoogleTest); what
# else a function needs, it says.
include_guard(GLOBAL)

# The one factor by which every wait of the harness grows (harness/machine.h, harness/web/machine.js), and ctest's
# bounds with them: from PLOVANTRIC_TIMEOUT_SCALE in the environment when the tree is configured, or given with -D.
# The entries pass it on to the harness, so that its waits and ctest's bounds agree whatever the environment of a
# later ctest run.
if(DEFINED ENV{PLOVANTRIC_TIMEOUT_SCALE} AND NOT "$ENV{PLOVANTRIC_TIMEOUT_SCALE}" STREQUAL "")
  set(PLOVANTRIC_TIMEOUT_SCALE "$ENV{PLOVANTRIC_TIMEOUT_SCALE}" CACHE STRING
      "The factor by which every wait of the tests grows, from 0.1 to 100, for a slow machine" FORCE)
else()
  set(PLOVANTRIC_TIMEOUT_SCALE 1 CACHE STRING
      "The factor by which every wait of the tests grows, from 0.1 to 100, for a slow machine")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/PlovantricTimeoutScale.cmake)
plovantric_timeout_hundredths(plovantricTimeoutHundredths "${PLOVANTRIC_TIMEOUT_SCALE}")
if(NOT plovantricTimeoutHundredths)
  message(FATAL_ERROR "PLOVANTRIC_TIMEOUT_SCALE must be a number from 0.1 to 100, not \"${PLOVANTRIC_TIMEOUT_SCALE}\"")
endif()

# ctest's bound on an entry that sets none of its own, before the factor.
set(plovantricDefaultTimeout 300)

# How much of the machine an entry takes, by the kind of work it does. ctest counts the processors as a resource of
# the tree (processors.json, written here: as many as nproc counts where the tree is configured), and starts an
# entry only once the processors that it asks for (its RESOURCE_GROUPS) are free, so that no more work runs at once
# than they carry, and no entry that mostly waits holds one: its parallel level (--parallel) bounds how many entries
# run at once, those that ask for none among them. A page suite runs three pages at once for each processor it is
# counted as (tests/web/page_tests.js, which is given the count), which keep about one busy (Firefox's 42 cases,
# three at a time on two processors of their own: 73 processor-seconds in 56 s, 3 January 2027); Firefox's, the
# slowest, is counted as two where the tree has four processors or more, so that it runs six pages at once there.
# The release test and the build daemon's build wait on their steps that run one at a time (configuring, packaging:
# each kept two processors 70 to 80 % busy on its own), so each is counted as one. Wine's entries mostly wait for Wine
# (a suite under Wine kept two processors 10 % busy, making a prefix 13 %), so they ask for none and run beside the
# others: counted as one each, they held a processor that they left idle.
execute_process(COMMAND nproc OUTPUT_VARIABLE plovantricUsableProcessors OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE counted)
if(NOT counted EQUAL 0 OR NOT plovantricUsableProcessors GREATER 0)
  message(FATAL_ERROR "nproc could not count the processors to test with (status ${counted})")
endif()
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/processors.json CONTENT
  [[{"version": {"major": 1, "minor": 0}, "local": [{"processors": [{"id": "usable", "slots": @plovantricUsableProcessors@}]}]}
]] @ONLY)
# Set for the top folder (this file's includer's parent), whose ctest file names it.
set(CTEST_RESOURCE_SPEC_FILE ${PROJECT_BINARY_DIR}/processors.json PARENT_SCOPE)
set(plovantricProcessors_pages 1)
if(plovantricUsableProcessors GREATER_EQUAL 4)
  set(plovantricProcessors_firefoxPages 2)
else()
  set(plovantricProcessors_firefoxPages 1)
endif()
set(plovantricProcessors_wine 0)
set(plovantricProcessors_build 1)
set(plovantricProcessors_window 1)

# plovantric_timeout(VARIABLE SECONDS): sets VARIABLE to SECONDS times the factor, rounded up.
function(plovantric_timeout variable seconds)
  math(EXPR scaled "(${seconds} * ${plovantricTimeoutHundredths} + 99) / 100")
  set(${variable} ${scaled} PARENT_SCOPE)
endfunction()

# plovantric_schedule(TEST [KIND window|wine|build|pages] [TIMEOUT SECONDS]): ctest's bound on TEST (SECONDS, 300 when
# not given, times the factor), the processors it asks for (KIND, window when not given: one processor), and the
# factor passed on to the harness. Every entry of the test tree goes through here.
function(plovantric_schedule test)
  cmake_parse_arguments(PARSE_ARGV 1 schedule "" "KIND;TIMEOUT" "")
  if(NOT schedule_KIND)
    set(schedule_KIND window)
  endif()
  if(NOT DEFINED plovantricProcessors_${schedule_KIND})
    message(FATAL_ERROR "plovantric_schedule(${test}): no kind of work \"${schedule_KIND}\"")
  endif()
  if(NOT schedule_TIMEOUT)
    set(schedule_TIMEOUT ${plovantricDefaultTimeout})
  endif()
  plovantric_timeout(timeout ${schedule_TIMEOUT})
  set_tests_properties(${test} PROPERTIES TIMEOUT ${timeout})
  if(plovantricProcessors_${schedule_KIND} GREATER 0)
    set_tests_properties(${test} PROPERTIES RESOURCE_GROUPS processors:${plovantricProcessors_${schedule_KIND}})
  endif()
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT PLOVANTRIC_TIMEOUT_SCALE=${PLOVANTRIC_TIMEOUT_SCALE})
endfunction()

# The long entries, in the order in which ctest is to start them (their COST, highest first), so that none is left to
# run on its own at the end while the processors idle: the autopkgtest first, as it mostly waits (for its testbed and
# its window tests, one at a time) and so goes on beside the others' work; then the page suites and the builds, each
# of about half a minute to a minute on two processors. ctest starts the rest after them, by the seconds that each took
# in the tree's last run (their cost), below the thousands given here.
set(plovantricLongEntries package.DebPassesItsAutopkgtestInAMinimalTestbed web.webkit web.chromium web.firefox
  package.ReleaseOfTheNextVersionPassesTheChecks package.DebianSourceBuildsWithItsTestsAsABuildDaemonBuildsIt
  web.harness)

# plovantric_schedule_folder(): plovantric_schedule() with the defaults for each entry of the calling folder that
# has not been through it, and their COST to the long entries among them, at the folder's end, so that no entry escapes
# the factor.
function(plovantric_schedule_folder)
  get_property(tests DIRECTORY PROPERTY TESTS)
  list(LENGTH plovantricLongEntries longEntries)
  foreach(test IN LISTS tests)
    get_property(scheduled TEST ${test} PROPERTY TIMEOUT SET)
    if(NOT scheduled)
      plovantric_schedule(${test})
    endif()
    list(FIND plovantricLongEntries ${test} place)
    if(place GREATER -1)
      math(EXPR cost "(${longEntries} - ${place}) * 1000")
      set_tests_properties(${test} PROPERTIES COST ${cost})
    endif()
  endforeach()
endfunction()

# plovantric_add_window_tests(TARGET [gtest_discover_tests' options...]): the entries of the window tests in TARGET (a
# GoogleTest executable), one per test, found when ctest runs, scheduled as plovantric_schedule() would.
function(plovantric_add_window_tests target)
  plovantric_timeout(timeout ${plovantricDefaultTimeout})
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST ${ARGN} PROPERTIES TIMEOUT ${timeout}
    RESOURCE_GROUPS processors:${plovantricProcessors_window} ENVIRONMENT PLOVANTRIC_TIMEOUT_SCALE=${PLOVANTRIC_TIMEOUT_SCALE})
endfunction()

# plovantric_add_window_suite(NAME SUITE [KIND kind] [TIMEOUT SECONDS] [FIXTURES fixture...]
#                             [ENVIRONMENT VAR=VALUE...] [OPTIONS option...]): an entry NAME that runs the window
# tests' suite SUITE (windowTests' GoogleTest filter SUITE.*, which fails when it selects no test) again, with its
# artifacts in a folder named NAME, with windowTests' OPTIONS (--program, --launcher, --timeout-scale, ...), once
# the fixtures are set up, in that environment. For another build of the program or the same under a launcher.
function(plovantric_add_window_suite name suite)
  cmake_parse_arguments(PARSE_ARGV 2 suite "" "KIND;TIMEOUT" "FIXTURES;ENVIRONMENT;OPTIONS")
  add_test(NAME ${name} COMMAND windowTests --gtest_filter=${suite}.* --artifacts-in=${name} ${suite_OPTIONS})
  if(suite_FIXTURES)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${suite_FIXTURES}")
  endif()
  if(suite_ENVIRONMENT)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${suite_ENVIRONMENT}")
  endif()
  set(schedule "")
  if(suite_KIND)
    list(APPEND schedule KIND ${suite_KIND})
  endif()
  if(suite_TIMEOUT)
    list(APPEND schedule TIMEOUT ${suite_TIMEOUT})
  endif()
  plovantric_schedule(${name} ${schedule})
endfunction()

# plovantric_add_refused_command_line_test(CASE SAID COMMAND...): the harness's programs share one command-line
# parser, and COMMAND gives it a wrong command line: it must be refused with status 2, with the message SAID (a regular
# expression) and the usage. CMake drops an empty argument, so an empty word is written $<1:>.
function(plovantric_add_refused_command_line_test case said)
  add_test(NAME commandLine.Refuses${case}
    COMMAND sh -c "\"$0\" \"$@\"; echo \"ended with status $?\"" ${ARGN})
  set_tests_properties(commandLine.Refuses${case} PROPERTIES
    PASS_REGULAR_EXPRESSION ": ${said}\nusage: .*ended with status 2\n")
endfunction()

# plovantric_wine_environment(VARIABLE PREFIX): sets VARIABLE to the environment that runs Wine in the prefix folder
# PREFIX.
#   WINEARCH=win64: the program is a 64-bit build.
#   WINEDEBUG=-all: Wine's own diagnostics would bury the tests' output.
#   WINEDLLOVERRIDES=mscoree,mshtml= : without Wine's Mono (.NET) and Gecko (HTML), which the program does not use,
#     so that making a prefix offers no dialog to install them and waits for no one.
function(plovantric_wine_environment variable prefix)
  set(${variable} WINEPREFIX=${prefix} WINEARCH=win64 WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=" PARENT_SCOPE)
endfunction()

# plovantric_add_wine_prefix(NAME PREFIX FIXTURE [FRESH]): an entry NAME that makes Wine's prefix in folder PREFIX,
# as the setup of fixture FIXTURE; FRESH removes what an earlier run left there first. Wine's own output is off, and
# no display is given, so that making it opens no window; a step that fails says so, with its status (one entry
# failed once in ten runs with nothing said, 3 January 2027: see docs/testing.md). Needs WINEBOOT and WINESERVER
# (tests/windows/).
function(plovantric_add_wine_prefix name prefix fixture)
  plovantric_wine_environment(environment ${prefix})
  set(remove "")
  if("FRESH" IN_LIST ARGN)
    set(remove "rm -rf \"$WINEPREFIX\" && ")
  endif()
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY ${environment}
            sh -c "${remove}\"$1\" --init || { echo \"wineboot --init ended with status $?\"; exit 1; }
                   \"$2\" -w || { echo \"wineserver -w ended with status $?\"; exit 1; }" prepare ${WINEBOOT} ${WINESERVER})
  # Two prefixes made at once have failed ("could not load kernel32.dll"), so each entry that makes one takes this
  # lock.
  set_tests_properties(${name} PROPERTIES FIXTURES_SETUP ${fixture} RESOURCE_LOCK wineboot)
  plovantric_schedule(${name} KIND wine TIMEOUT 180)
endfunction()

# plovantric_add_windows_build_tests(NAME PROGRAM PREFIX FIXTURES): the window tests that every build passes, as
# entry NAME, on the Windows executable PROGRAM under Wine in the prefix folder PREFIX, once the fixtures FIXTURES (a
# list) are set up. Its waits are three times the native build's: on a loaded machine Wine has taken 16-36 s to show
# a program's first window, past the 30 s that the native build gets. Needs WINE and
# PLOVANTRIC_CLIENT_SIZE_SETTER (tests/windows/).
function(plovantric_add_windows_build_tests name program prefix fixtures)
  plovantric_wine_environment(environment ${prefix})
  plovantric_add_window_suite(${name} EveryBuild KIND wine TIMEOUT 600 FIXTURES ${fixtures} ENVIRONMENT ${environment}
    OPTIONS --windows-build --set-client-size=${PLOVANTRIC_CLIENT_SIZE_SETTER} --program=${program}
            --timeout-scale=3 --launcher ${WINE})
endfunction()

# plovantric_add_page_tests(PREFIX PAGE [SITE]): the page's tests in every engine, as PREFIX.chromium,
# PREFIX.firefox and PREFIX.webkit, on the page in folder PAGE, served from SITE (a folder above it) when given, and
# then only the cases for what that changes, with their artifacts in a folder of each entry's name under ARTIFACTS.
# Needs NODE, PLOVANTRIC_NODE_MODULES and testArtifacts (tests/, tests/web/), and the tools' targets
# plovantricWithXServer, plovantricCheckPicture and plovantricCaptureScreen.
function(plovantric_add_page_tests prefix page)
  set(pageTests ${NODE} --test ${PROJECT_SOURCE_DIR}/tests/web/page_tests.js)
  add_test(NAME ${prefix}.chromium COMMAND ${pageTests})
  # Firefox has WebGL here only on a display.
  add_test(NAME ${prefix}.firefox COMMAND plovantricWithXServer ${testArtifacts}/${prefix}.firefox-xvfb.log ${pageTests})
  # WebKit's harness gives each browser an X server of its own, whose screen shows the canvas uncovered.
  add_test(NAME ${prefix}.webkit COMMAND ${pageTests})
  foreach(engine chromium firefox webkit)
    set(environment NODE_PATH=${PLOVANTRIC_NODE_MODULES} PLOVANTRIC_BROWSER=${engine} PLOVANTRIC_WEB_PAGE=${page}
        PLOVANTRIC_CHECK_PICTURE=$<TARGET_FILE:plovantricCheckPicture>
        PLOVANTRIC_CAPTURE_SCREEN=$<TARGET_FILE:plovantricCaptureScreen> PLOVANTRIC_ARTIFACTS=${testArtifacts}/${prefix}.${engine})
    if(ARGC GREATER 2)
      list(APPEND environment PLOVANTRIC_WEB_SITE=${ARGV2})
    endif()
    set(kind pages)
    if(engine STREQUAL "firefox")
      set(kind firefoxPages)
    endif()
    list(APPEND environment PLOVANTRIC_PAGE_PROCESSORS=${plovantricProcessors_${kind}})
    set_tests_properties(${prefix}.${engine} PROPERTIES ENVIRONMENT "${environment}")
    # Each test has its own bound (page_tests.js); this one is for the suite.
    plovantric_schedule(${prefix}.${engine} KIND ${kind} TIMEOUT 1200)
  endforeach()
endfunction()
