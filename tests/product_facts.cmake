# Checks every file that repeats the product's outward facts against
# product.txt, naming each file that disagrees and what it says instead:
# the program's source (its own literals: the title, the window's size and
# place, the colours), the desktop entry, the metainfo (name, summary,
# description, latest release), packaging/debian/changelog (its latest entry's upstream
# version, and the date of that version's first entry), packaging/debian/control (the synopsis and the long
# description), the copyright's years (LICENSE, packaging/debian/copyright),
# the Windows README's heading, the window's title, size and place where
# prose gives them (README.md, docs/, the Windows README,
# packaging/debian/control, product.txt's own description), the downloads'
# names and versions in README.md and docs/, and what the build made from
# product.txt: the manual page and, when given, the web page (its words, its
# canvas's size in markup and CSS, the name in its line for trouble).
# Usage: cmake -DSOURCE=DIR -DMAN_PAGE=FILE [-DWEB_PAGE=FILE] -P product_facts.cmake
cmake_minimum_required(VERSION 3.16)
include(${SOURCE}/cmake/ProductFacts.cmake)
plovantric_read_product_facts(${SOURCE}/product.txt)

# agree(FILE WHAT FOUND WANTED): FILE's WHAT, FOUND there, is product.txt's WANTED.
function(agree file what found wanted)
  file(RELATIVE_PATH name ${SOURCE} ${file})
  if(name MATCHES "^\\.\\./")
    set(name ${file})
  endif()
  if(found STREQUAL wanted)
    message("${name}: ${what}: \"${found}\"")
  else()
    message("${name}: ${what} is \"${found}\", and product.txt gives \"${wanted}\"")
    set_property(GLOBAL APPEND PROPERTY disagreeing ${name})
  endif()
endfunction()

# first(OUT TEXT REGEX): OUT is REGEX's first group in TEXT, or "nothing" when it does not match.
function(first out text regex)
  if(text MATCHES "${regex}")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} nothing PARENT_SCOPE)
  endif()
endfunction()

# agree_match(FILE WHAT TEXT REGEX WANTED): FILE's WHAT, REGEX's first group in
# its TEXT, is product.txt's WANTED.
function(agree_match file what text regex wanted)
  first(found "${text}" "${regex}")
  agree(${file} "${what}" "${found}" "${wanted}")
endfunction()

# plain_text(OUT TEXT): TEXT of XML or HTML as a reader gets it: entities
# read, blanks and line ends as one space.
function(plain_text out text)
  string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")
  string(STRIP "${text}" text)
  foreach(entity "&lt;:<" "&gt;:>" "&quot;:\"" "&apos;:'" "&#39;:'" "&amp;:&")
    string(REGEX MATCH "^([^:]+):(.)$" pair "${entity}")
    string(REPLACE "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}" text "${text}")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# numbers(OUT TEXT): the numbers of a C++ or product.txt list ("1.0F, 0.50")
# as "1, 0.5", so that the same values compare equal.
function(numbers out text)
  string(REGEX REPLACE "[ \t\n]+" "" text "${text}")
  string(REPLACE "," ";" items "${text}")
  set(result "")
  foreach(item IN LISTS items)
    string(REGEX REPLACE "[fF]$" "" item "${item}")
    if(item MATCHES "\\.")
      string(REGEX REPLACE "0+$" "" item "${item}")
      string(REGEX REPLACE "\\.$" "" item "${item}")
    endif()
    string(REGEX REPLACE "^\\." "0." item "${item}")
    list(APPEND result "${item}")
  endforeach()
  list(JOIN result ", " result)
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# agree_paragraphs(FILE WHAT PARAGRAPHS...): FILE's WHAT, of PARAGRAPHS as the
# file has them, is product.txt's description, paragraph by paragraph.
function(agree_paragraphs file what)
  list(LENGTH ARGN count)
  list(LENGTH PLOVANTRIC_DESCRIPTION wanted)
  agree(${file} "the ${what}'s number of paragraphs" "${count}" "${wanted}")
  if(count EQUAL wanted)
    set(number 0)
    foreach(paragraph IN LISTS ARGN)
      plain_text(paragraph "${paragraph}")
      list(GET PLOVANTRIC_DESCRIPTION ${number} wantedParagraph)
      math(EXPR number "${number} + 1")
      agree(${file} "the ${what}'s paragraph ${number}" "${paragraph}" "${wantedParagraph}")
    endforeach()
  endif()
endfunction()

set(size "${PLOVANTRIC_WINDOW_WIDTH}, ${PLOVANTRIC_WINDOW_HEIGHT}")
set(place "${PLOVANTRIC_WINDOW_X}, ${PLOVANTRIC_WINDOW_Y}")

# The program keeps its settings as literals: each call must be there once,
# with product.txt's values.
set(file ${SOURCE}/src/plovantricGlut.cpp)
file(READ ${file} text)
numbers(clearColour "${PLOVANTRIC_CLEAR_COLOUR}")
numbers(shapeColour "${PLOVANTRIC_SHAPE_COLOUR}")
foreach(call
    "glutCreateWindow:the window's title:${PLOVANTRIC_TITLE}"
    "glutInitWindowSize:the window's size:${size}"
    "glutInitWindowPosition:the window's position:${place}"
    "glClearColor:the clear colour:${clearColour}"
    "glColor3f:the shapes' colour:${shapeColour}")
  string(REGEX MATCH "^([^:]+):([^:]+):(.*)$" parts "${call}")
  set(function ${CMAKE_MATCH_1})
  set(what ${CMAKE_MATCH_2})
  set(wanted "${CMAKE_MATCH_3}")
  string(REGEX MATCHALL "[^A-Za-z0-9_]${function}\\(" calls "${text}")
  list(LENGTH calls count)
  if(NOT count EQUAL 1)
    agree(${file} "the number of calls to ${function}" ${count} 1)
    continue()
  endif()
  first(found "${text}" "[^A-Za-z0-9_]${function}\\(([^)]*)\\)")
  if(function STREQUAL glutCreateWindow)
    first(found "${found}" "^\"([^\"]*)\"$")
  elseif(function MATCHES "Color")
    numbers(found "${found}")
  else()
    string(REGEX REPLACE "[ \t\n]*,[ \t\n]*" ", " found "${found}")
  endif()
  agree(${file} "${what} (${function})" "${found}" "${wanted}")
endforeach()

set(file ${SOURCE}/packaging/plovantricGlut.desktop)
file(READ ${file} text)
agree_match(${file} "the name (Name)" "\n${text}" "\nName=([^\n]*)" "${PLOVANTRIC_TITLE}")
agree_match(${file} "the summary (Comment)" "\n${text}" "\nComment=([^\n]*)" "${PLOVANTRIC_SUMMARY}")

set(file ${SOURCE}/packaging/io.github.plovantricglut.plovantricglut.metainfo.xml)
file(READ ${file} text)
first(found "${text}" "<name>([^<]*)</name>")
plain_text(found "${found}")
agree(${file} "the name" "${found}" "${PLOVANTRIC_TITLE}")
first(found "${text}" "<summary>([^<]*)</summary>")
plain_text(found "${found}")
agree(${file} "the summary" "${found}" "${PLOVANTRIC_SUMMARY}")
# The component's description is the first; each release has one of its own.
first(description "${text}" "<description>(.*)</description>")
string(FIND "${description}" "</description>" end)
string(SUBSTRING "${description}" 0 ${end} description)
string(REGEX MATCHALL "<p>[^<]*</p>" paragraphs "${description}")
string(REGEX REPLACE "</?p>" "" paragraphs "${paragraphs}")
agree_paragraphs(${file} "description" ${paragraphs})
first(release "${text}" "<release ([^>]*)>")
agree_match(${file} "the latest release's version" "${release}" "version=\"([^\"]*)\"" "${PLOVANTRIC_VERSION}")
agree_match(${file} "the latest release's date" "${release}" "date=\"([^\"]*)\"" "${PLOVANTRIC_RELEASE_DATE}")

# The latest entry's upstream version: without an epoch or a Debian revision.
set(file ${SOURCE}/packaging/debian/changelog)
file(READ ${file} text)
first(found "${text}" "^[a-z0-9.+-]+ \\(([^)]*)\\)")
string(REGEX REPLACE "^[0-9]+:" "" found "${found}")
# The Debian version, which the Debian package's name carries.
set(debianVersion "${found}")
string(REGEX REPLACE "-[^-]*$" "" found "${found}")
agree(${file} "the latest entry's upstream version" "${found}" "${PLOVANTRIC_VERSION}")
# The release's date is that of the version's first entry: a new Debian
# revision of it has an entry of its own, later.
set(upstream "${found}")
string(REGEX MATCHALL "(^|\n)[a-z0-9.+-]+ \\([^)]*\\)|\n -- [^\n]*  [A-Z][a-z][a-z], [0-9]+ [A-Z][a-z][a-z] [0-9][0-9][0-9][0-9] "
       lines "${text}")
set(date nothing)
set(ofVersion FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "\\(([0-9]+:)?([^)]*)\\)$")
    string(REGEX REPLACE "-[^-]*$" "" entryVersion "${CMAKE_MATCH_2}")
    set(ofVersion FALSE)
    if(entryVersion STREQUAL upstream)
      set(ofVersion TRUE)
    endif()
  elseif(ofVersion AND line MATCHES "  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) $")
    set(day ${CMAKE_MATCH_1})
    set(year ${CMAKE_MATCH_3})
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(FIND months ${CMAKE_MATCH_2} month)
    math(EXPR month "${month} + 1")
    if(month LESS 10)
      set(month 0${month})
    endif()
    string(LENGTH "${day}" digits)
    if(digits EQUAL 1)
      set(day 0${day})
    endif()
    set(date ${year}-${month}-${day})
  endif()
endforeach()
agree(${file} "the date of the latest version's first entry" "${date}" "${PLOVANTRIC_RELEASE_DATE}")

# The copyright's years, as LICENSE gives them (and the Windows executable
# with it), in packaging/debian/copyright's every paragraph, up to the
# release's year.
file(READ ${SOURCE}/LICENSE text)
first(years "${text}" "\nCopyright \\(c\\) ([0-9-]+) ")
string(SUBSTRING "${PLOVANTRIC_RELEASE_DATE}" 0 4 year)
first(last "${years}" "([0-9]+)$")
if(last LESS year)
  agree(${SOURCE}/LICENSE "the copyright's last year" "${last}" "${year}, the release's, or later")
endif()
set(file ${SOURCE}/packaging/debian/copyright)
file(STRINGS ${file} lines REGEX "^Copyright: ")
foreach(line IN LISTS lines)
  first(found "${line}" "^Copyright: ([0-9-]+) ")
  agree(${file} "the copyright's years in '${line}'" "${found}" "${years}")
endforeach()

# The synopsis, which is the summary, and the long description: the lines
# after it, " ." between paragraphs.
set(file ${SOURCE}/packaging/debian/control)
file(READ ${file} text)
agree_match(${file} "the synopsis (Description)" "${text}" "\nDescription: ([^\n]*)" "${PLOVANTRIC_SUMMARY}")
first(long "${text}" "\nDescription: [^\n]*\n(( [^\n]*\n?)*)")
string(REGEX REPLACE "\n \\.\n" "\n\n" long "${long}")
string(REGEX REPLACE "\n\n" ";" long "${long}")
agree_paragraphs(${file} "long description" ${long})

set(file ${SOURCE}/packaging/windows/README.txt)
file(READ ${file} text)
plain_text(text "${text}")
agree_match(${file} "the heading's name" "${text}" "^([^ ]*) for Windows" "${PLOVANTRIC_TITLE}")
# The words that name the window, wherever they are written: its title
# (titled "..."), its size ("W x H window", "W by H window", a W x H canvas,
# box or screen pixels, less room than W x H CSS pixels, a client area that
# is W x H, a window that must be W x H, a square that fits W CSS pixels)
# and its place
# ("screen position (X, Y)").
file(GLOB pages ${SOURCE}/README.md ${SOURCE}/docs/*.md)
foreach(file IN LISTS pages ITEMS ${SOURCE}/product.txt ${SOURCE}/packaging/windows/README.txt ${SOURCE}/packaging/debian/control)
  if(file IN_LIST pages)
    # Dated records of past runs say what was tried then, and keep their words.
    execute_process(COMMAND perl ${SOURCE}/scripts/download-names.pl undated ${file} OUTPUT_VARIABLE text
      RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "scripts/download-names.pl could not read ${file}")
    endif()
  else()
    file(READ ${file} text)
  endif()
  string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")
  foreach(words
      "titled \"([^\"]*)\":the window's title:${PLOVANTRIC_TITLE}"
      "([0-9]+ (x|by) [0-9]+) (window|canvas|box|screen pixels):the window's size:${PLOVANTRIC_WINDOW_WIDTH} x ${PLOVANTRIC_WINDOW_HEIGHT}"
      "room than ([0-9]+ x [0-9]+) CSS pixels:the window's size:${PLOVANTRIC_WINDOW_WIDTH} x ${PLOVANTRIC_WINDOW_HEIGHT}"
      "client area is ([0-9]+ x [0-9]+):the window's size:${PLOVANTRIC_WINDOW_WIDTH} x ${PLOVANTRIC_WINDOW_HEIGHT}"
      "window must be ([0-9]+ x [0-9]+):the window's size:${PLOVANTRIC_WINDOW_WIDTH} x ${PLOVANTRIC_WINDOW_HEIGHT}"
      "square that fits ([0-9]+) CSS pixels:the window's width:${PLOVANTRIC_WINDOW_WIDTH}"
      "screen position \\(([0-9]+, [0-9]+)\\):the window's position:${place}")
    string(REGEX MATCH "^([^:]+):([^:]+):(.*)$" parts "${words}")
    set(regex "${CMAKE_MATCH_1}")
    set(what "${CMAKE_MATCH_2}")
    set(wanted "${CMAKE_MATCH_3}")
    string(REGEX MATCHALL "${regex}" mentions "${text}")
    list(REMOVE_DUPLICATES mentions)
    foreach(mention IN LISTS mentions)
      first(found "${mention}" "${regex}")
      string(REPLACE " by " " x " found "${found}")
      agree(${file} "${what} in '${mention}'" "${found}" "${wanted}")
    endforeach()
  endforeach()
endforeach()

# The downloads' names carry the version, and the Debian package's the
# Debian version too (plovantricglut_1.0-1_amd64.deb, plovantricGlut-1.0.tar.gz,
# version `1.0-1`), but in dated records of past runs
# (scripts/download-names.pl says which).
execute_process(COMMAND perl ${SOURCE}/scripts/download-names.pl check ${PLOVANTRIC_VERSION} ${debianVersion} ${pages}
  OUTPUT_VARIABLE names RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "scripts/download-names.pl could not read the pages")
endif()
string(REGEX REPLACE "\n$" "" names "${names}")
string(REPLACE "\n" ";" names "${names}")
foreach(name IN LISTS names)
  string(REPLACE "\t" ";" fields "${name}")
  list(GET fields 0 file)
  list(GET fields 1 what)
  list(GET fields 2 found)
  list(GET fields 3 wanted)
  agree(${file} "${what}" "${found}" "${wanted}")
endforeach()

# What the build wrote from product.txt.
set(file ${MAN_PAGE})
file(READ ${file} text)
agree_match(${file} "the date (.TH)" "${text}" "^\\.TH [^ ]+ [0-9]+ \"([^\"]*)\"" "${PLOVANTRIC_RELEASE_DATE}")
agree_match(${file} "the name and version (.TH)" "${text}" "^\\.TH [^ ]+ [0-9]+ \"[^\"]*\" \"([^\"]*)\""
            "${PLOVANTRIC_TITLE} ${PLOVANTRIC_VERSION}")
first(found "${text}" "\n\\.SH NAME\n[^ ]+ \\\\- ([^\n]*)\n")
plovantric_small_initial(wanted "${PLOVANTRIC_SUMMARY}")
agree(${file} "the summary (NAME), from a small letter" "${found}" "${wanted}")
first(found "${text}" "\n(opens one [^\n]* by [^\n]* window\nat screen position [^\n]*\ntitled [^\n]*),\n")
string(REPLACE "\n" " " found "${found}")
string(CONCAT wanted "opens one ${PLOVANTRIC_WINDOW_WIDTH} by ${PLOVANTRIC_WINDOW_HEIGHT} window "
       "at screen position (${place}), titled \\(lq${PLOVANTRIC_TITLE}\\(rq")
agree(${file} "the window" "${found}" "${wanted}")

if(NOT WEB_PAGE)
  message("No web page given (PLOVANTRIC_WEB_PAGE in the test tree): its words are not checked.")
else()
  set(file ${WEB_PAGE})
  file(READ ${file} text)
  # The page's own markup, before its script.
  string(FIND "${text}" "<script>" end)
  string(SUBSTRING "${text}" 0 ${end} text)
  foreach(item
      "the title:<title>([^<]*)</title>:${PLOVANTRIC_TITLE}"
      "the description:<meta name=\"description\" content=\"([^\"]*)\">:${PLOVANTRIC_PAGE_DESCRIPTION}"
      "the picture's label:<canvas [^>]*aria-label=\"([^\"]*)\":${PLOVANTRIC_PICTURE_LABEL}"
      "the canvas's width:<canvas [^>]*width=\"([^\"]*)\":${PLOVANTRIC_WINDOW_WIDTH}"
      "the canvas's height:<canvas [^>]*height=\"([^\"]*)\":${PLOVANTRIC_WINDOW_HEIGHT}"
      "the canvas's width in CSS pixels:canvas {[^}]* width. min\\(([0-9]+)px:${PLOVANTRIC_WINDOW_WIDTH}"
      "the canvas's height in CSS pixels:canvas {[^}]* height. min\\(([0-9]+)px:${PLOVANTRIC_WINDOW_HEIGHT}"
      "the name in its line for trouble:<p id=\"trouble\"[^>]*>([^<]*) could not start:${PLOVANTRIC_TITLE}")
    string(REGEX MATCH "^([^:]+):([^:]+):(.*)$" parts "${item}")
    set(wanted "${CMAKE_MATCH_3}")
    set(what "${CMAKE_MATCH_1}")
    first(found "${text}" "${CMAKE_MATCH_2}")
    plain_text(found "${found}")
    agree(${file} "${what}" "${found}" "${wanted}")
  endforeach()
endif()

get_property(disagreeing GLOBAL PROPERTY disagreeing)
if(disagreeing)
  list(REMOVE_DUPLICATES disagreeing)
  list(JOIN disagreeing ", " disagreeing)
  message(FATAL_ERROR "These files disagree with product.txt: ${disagreeing}")
endif()
message("Every file agrees with product.txt.")
