# tavin_embed(<header> <symbol> <file>): writes <header> holding the bytes of
# <file> as `inline constexpr std::string_view <symbol>`, so language data stays
# a data file in the repository and still ships inside the core library.
# The header is rewritten whenever cmake configures; editing <file> re-runs cmake.
function(tavin_embed header symbol file)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" hex_len)
  math(EXPR byte_count "${hex_len} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${file}")
  set(text "// Generated from ${rel} by cmake/Embed.cmake; run cmake again to regenerate.\n")
  string(APPEND text "#pragma once\n#include <string_view>\nnamespace tavin::embedded {\n")
  string(APPEND text "inline constexpr char ${symbol}_bytes[] = {${bytes}'\\0'};\n")
  string(APPEND text "inline constexpr std::string_view ${symbol}{${symbol}_bytes, ${byte_count}};\n}\n")
  file(CONFIGURE OUTPUT "${header}" CONTENT "${text}" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
endfunction()
