# Writes POLICY: the Content-Security-Policy header line that PAGE needs,
# its inline scripts and style allowed by their SHA-256 hashes (as browsers
# hash an element's text: its bytes between the tags), nothing else but its
# data: icon. The toolkit's writes to canvas.style are not style-src's. With
# APP_HEADERS, writes there the headers of a site that serves it as an app.

# base64_of_hex(HEX OUT): sets OUT to the base64 of the bytes that the hex
# digits HEX spell (string(SHA256) gives only hex).
function(base64_of_hex hex out)
  set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  string(LENGTH "${hex}" digits)
  set(encoded "")
  foreach(at RANGE 0 ${digits} 6)
    if(at EQUAL digits)
      break()
    endif()
    string(SUBSTRING "${hex}" ${at} 6 group)
    string(LENGTH "${group}" groupDigits)
    # A short last group is padded with zero bytes, and its missing
    # characters with "=".
    math(EXPR bits "0x${group}000000" OUTPUT_FORMAT DECIMAL)
    math(EXPR bits "${bits} >> (4 * ${groupDigits})")
    math(EXPR characters "${groupDigits} / 2 + 1")
    foreach(shift 18 12 6 0)
      if(characters GREATER 0)
        math(EXPR index "(${bits} >> ${shift}) & 63")
        string(SUBSTRING "${alphabet}" ${index} 1 character)
        string(APPEND encoded "${character}")
        math(EXPR characters "${characters} - 1")
      else()
        string(APPEND encoded "=")
      endif()
    endforeach()
  endforeach()
  set(${out} "${encoded}" PARENT_SCOPE)
endfunction()

file(READ "${PAGE}" page)
# The elements in the page's order, each from its opening tag to its closing
# one, so that a tag's name inside a script is not taken for an element.
set(scriptSources "")
set(styleSources "")
set(markup "")
set(rest "${page}")
set(scanning ON)
while(scanning)
  string(FIND "${rest}" "<script" scriptAt)
  string(FIND "${rest}" "<style" styleAt)
  if(scriptAt EQUAL -1 AND styleAt EQUAL -1)
    string(APPEND markup "${rest}")
    set(scanning OFF)
    continue()
  endif()
  if(styleAt EQUAL -1 OR (NOT scriptAt EQUAL -1 AND scriptAt LESS styleAt))
    set(element script)
    set(at ${scriptAt})
  else()
    set(element style)
    set(at ${styleAt})
  endif()
  string(SUBSTRING "${rest}" 0 ${at} before)
  string(APPEND markup "${before}")
  string(SUBSTRING "${rest}" ${at} -1 rest)
  # Only a bare tag: a script with a src, or an attribute that changes how
  # its text is taken, would need a policy this script does not write.
  set(opening "<${element}>")
  string(FIND "${rest}" "${opening}" bare)
  if(NOT bare EQUAL 0)
    string(SUBSTRING "${rest}" 0 40 tag)
    message(FATAL_ERROR "${PAGE} has an element with attributes (${tag}...): its policy covers only <script> and <style>")
  endif()
  string(LENGTH "${opening}" openingLength)
  string(SUBSTRING "${rest}" ${openingLength} -1 rest)
  string(FIND "${rest}" "</${element}>" closing)
  if(closing EQUAL -1)
    message(FATAL_ERROR "${PAGE} has a <${element}> that is not closed")
  endif()
  string(SUBSTRING "${rest}" 0 ${closing} text)
  string(SHA256 hex "${text}")
  base64_of_hex(${hex} hash)
  list(APPEND ${element}Sources "'sha256-${hash}'")
  string(SUBSTRING "${rest}" ${closing} -1 rest)
endwhile()
if(NOT scriptSources OR NOT styleSources)
  message(FATAL_ERROR "${PAGE} has no inline script or no inline style to allow")
endif()
# Hashes do not cover style attributes: the markup must have none.
string(REGEX MATCH "<[^>]*[ \n]style=" styleAttribute "${markup}")
if(styleAttribute)
  message(FATAL_ERROR "${PAGE} has a style attribute (${styleAttribute}), which no hash allows")
endif()
list(JOIN scriptSources " " scriptSources)
list(JOIN styleSources " " styleSources)
set(policy "default-src 'none'; script-src ${scriptSources}; style-src ${styleSources}; img-src data:")
file(WRITE "${POLICY}" "Content-Security-Policy: ${policy}\n")
# For a site that serves the page as an app, with every file of its folder:
# the same widened for the app (docs/web.md says why each word is there), the
# Server-Timing word that has the page ask for its manifest and worker, and
# leave for a page in a frame from another origin to read that word.
if(APP_HEADERS)
  file(WRITE "${APP_HEADERS}" "Content-Security-Policy: ${policy} 'self'; manifest-src 'self'; worker-src 'self'; connect-src 'self'\nServer-Timing: app\nTiming-Allow-Origin: *\n")
endif()
