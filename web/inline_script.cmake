# Writes PAGE: TEMPLATE with its line "<script src=plovantricGlut.js></script>" replaced by SCRIPT's text inline.
file(READ "${TEMPLATE}" template)
# The template's comments and indentation are for its developers: the page
# is sent without the lines that are only a comment, and unindented.
string(REGEX REPLACE "\n[ ]+" "\n" template "${template}")
string(REGEX REPLACE "\n(//[^\n]*|/\\*[^\n]*\\*/|<!--[^\n]*-->)" "" template "${template}")
file(READ "${SCRIPT}" script)
string(FIND "${script}" "</script" closing)
if(NOT closing EQUAL -1)
  message(FATAL_ERROR "${SCRIPT} holds \"</script\", which would end the page's script early")
endif()
set(placeholder "<script src=\"plovantricGlut.js\"></script>")
string(FIND "${template}" "${placeholder}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${TEMPLATE} has no ${placeholder} to replace")
endif()
string(REPLACE "${placeholder}" "<script>${script}</script>" page "${template}")
file(WRITE "${PAGE}" "${page}")
