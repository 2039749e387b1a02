# plovantric_read_product_facts(FILE): reads the product's facts from FILE
# (product.txt, which says its form) into variables of the caller's scope:
# PLOVANTRIC_TITLE, PLOVANTRIC_WINDOW_WIDTH, _HEIGHT, _X and _Y,
# PLOVANTRIC_CLEAR_COLOUR and PLOVANTRIC_SHAPE_COLOUR (lists of numbers as
# written), PLOVANTRIC_SUMMARY, PLOVANTRIC_DESCRIPTION (a list of
# paragraphs), PLOVANTRIC_PAGE_DESCRIPTION, PLOVANTRIC_PICTURE_LABEL,
# PLOVANTRIC_VERSION and PLOVANTRIC_RELEASE_DATE. A missing or malformed
# fact stops with a message that names it. The build and the test that
# checks the other files against FILE both read it here.
function(plovantric_read_product_facts file)
  # CMake lists are made of these, so the file cannot hold them.
  file(READ "${file}" text)
  if(text MATCHES "[][;]")
    message(FATAL_ERROR "${file} holds a semicolon or a square bracket, which CMake cannot read in a value")
  endif()
  file(STRINGS "${file}" lines ENCODING UTF-8)
  set(key "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([a-z_]+) = (.+)$")
      set(key ${CMAKE_MATCH_1})
      list(APPEND fact_${key} "${CMAKE_MATCH_2}")
    elseif(line MATCHES "^[ \t]+(.+)$" AND key)
      # A continued value: the last item of the key's list goes on.
      list(POP_BACK fact_${key} value)
      list(APPEND fact_${key} "${value} ${CMAKE_MATCH_1}")
    elseif(line MATCHES "^#" OR line STREQUAL "")
      set(key "")
    else()
      message(FATAL_ERROR "${file}: \"${line}\" is neither \"key = value\", a continued value nor a comment")
    endif()
  endforeach()

  set(once title window_size window_position clear_colour shape_colour summary page_description picture_label
      version release_date)
  foreach(key IN LISTS once ITEMS description)
    list(LENGTH fact_${key} count)
    if(count EQUAL 0 OR (count GREATER 1 AND NOT key STREQUAL description))
      message(FATAL_ERROR "${file}: \"${key} = ...\" must be given once, not ${count} times")
    endif()
  endforeach()
  set(formats
    window_size "^([0-9]+) x ([0-9]+)$" "WIDTH x HEIGHT"
    window_position "^([0-9]+), ([0-9]+)$" "X, Y"
    clear_colour "^[0-9.]+, [0-9.]+, [0-9.]+, [0-9.]+$" "RED, GREEN, BLUE, ALPHA"
    shape_colour "^[0-9.]+, [0-9.]+, [0-9.]+$" "RED, GREEN, BLUE"
    version "^[0-9]+\\.[0-9]+(\\.[0-9]+)?$" "MAJOR.MINOR[.PATCH]"
    release_date "^[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]$" "YYYY-MM-DD")
  while(formats)
    list(POP_FRONT formats key pattern form)
    if(NOT fact_${key} MATCHES "${pattern}")
      message(FATAL_ERROR "${file}: \"${key} = ${fact_${key}}\" is not of the form ${form}")
    endif()
  endwhile()

  string(REGEX MATCH "^([0-9]+) x ([0-9]+)$" size "${fact_window_size}")
  set(PLOVANTRIC_WINDOW_WIDTH ${CMAKE_MATCH_1} PARENT_SCOPE)
  set(PLOVANTRIC_WINDOW_HEIGHT ${CMAKE_MATCH_2} PARENT_SCOPE)
  string(REGEX MATCH "^([0-9]+), ([0-9]+)$" place "${fact_window_position}")
  set(PLOVANTRIC_WINDOW_X ${CMAKE_MATCH_1} PARENT_SCOPE)
  set(PLOVANTRIC_WINDOW_Y ${CMAKE_MATCH_2} PARENT_SCOPE)
  foreach(key clear_colour shape_colour)
    string(TOUPPER ${key} name)
    string(REPLACE ", " ";" components "${fact_${key}}")
    set(PLOVANTRIC_${name} ${components} PARENT_SCOPE)
  endforeach()
  foreach(key title summary description page_description picture_label version release_date)
    string(TOUPPER ${key} name)
    set(PLOVANTRIC_${name} "${fact_${key}}" PARENT_SCOPE)
  endforeach()
endfunction()

# plovantric_small_initial(OUT TEXT): TEXT from a small letter, as a manual
# page's NAME line has the summary.
function(plovantric_small_initial out text)
  string(SUBSTRING "${text}" 0 1 initial)
  string(SUBSTRING "${text}" 1 -1 rest)
  string(TOLOWER "${initial}" initial)
  set(${out} "${initial}${rest}" PARENT_SCOPE)
endfunction()
