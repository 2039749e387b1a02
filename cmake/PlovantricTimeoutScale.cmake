# The rule for PLOVANTRIC_TIMEOUT_SCALE, the factor by which every wait of the tests grows, as the harnesses read it
# too (harness/machine.cpp, harness/web/machine.js): a plain decimal, digits with at most one point between digits
# ("3", "0.5", "2.25"; not "1e1", "0x10", " 3", ".5"), from 0.1 to 100. tests/timeout_scale_cases.txt holds the
# cases that all three are tested with. Included by cmake/PlovantricTesting.cmake and tests/timeout_scale.cmake.
include_guard(GLOBAL)

# plovantric_timeout_hundredths(VARIABLE TEXT): sets VARIABLE to the factor TEXT in hundredths, rounded up (CMake's
# arithmetic is in whole numbers), or to "" when TEXT breaks the rule.
function(plovantric_timeout_hundredths variable text)
  set(${variable} "" PARENT_SCOPE)
  if(NOT text MATCHES "^([0-9]+)(\\.([0-9]+))?$")
    return()
  endif()
  set(fraction "${CMAKE_MATCH_3}")
  string(REGEX REPLACE "^0+([0-9])" "\\1" whole "${CMAKE_MATCH_1}")
  string(LENGTH "${whole}" digits)
  # More than 100, and beyond what CMake's arithmetic holds.
  if(digits GREATER 3)
    return()
  endif()
  string(SUBSTRING "${fraction}00" 0 2 first)
  set(up 0)
  string(LENGTH "${fraction}" length)
  if(length GREATER 2)
    string(SUBSTRING "${fraction}" 2 -1 rest)
    if(rest MATCHES "[1-9]")
      set(up 1)
    endif()
  endif()
  math(EXPR hundredths "${whole} * 100 + 1${first} - 100 + ${up}")
  # Exactly: 100.001 is more than 100 although it rounds up to 10001 hundredths, and 0.0999 less than 0.1.
  if(hundredths LESS 10 OR (hundredths EQUAL 10 AND up) OR hundredths GREATER 10000)
    return()
  endif()
  set(${variable} ${hundredths} PARENT_SCOPE)
endfunction()
