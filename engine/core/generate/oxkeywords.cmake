# Generates the engine keyword table from the authored symbol header, at build time, so that the
# id enum and the names table can never disagree with it (cmake -P, run by engine/CMakeLists.txt):
#   -DHEADER=<oxc_symbols.h> -DPREFIX=oxID_ -DOUT_DIR=<folder>
# writes <folder>/oxkeywordids.h (the enum, the count and the version) and
# <folder>/oxkeywordnames.inc (the names, lower case, in id order).
# The rules are the script loader's: every line that holds the prefix is a keyword line, its id
# is its position among them and its name the letters after the prefix. The header's own rules
# are checked too: the value after each name equals its id, and a Version line is present.

foreach(var HEADER PREFIX OUT_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "oxkeywords.cmake: ${var} is not set")
  endif()
endforeach()

file(STRINGS "${HEADER}" lines)
set(version "")
set(index 0)
set(enum_lines "")
set(name_lines "")
foreach(line IN LISTS lines)
  if(line MATCHES "^#define[ \t]+Version[ \t]+(0[xX][0-9A-Fa-f]+|[0-9]+)")
    math(EXPR version "${CMAKE_MATCH_1}" OUTPUT_FORMAT DECIMAL)
  endif()
  string(FIND "${line}" "${PREFIX}" at)
  if(at LESS 0)
    continue()
  endif()
  if(NOT line MATCHES "^#define[ \t]+${PREFIX}([A-Za-z]+)[ \t]+([0-9]+)[ \t]*$")
    message(FATAL_ERROR "${HEADER}: keyword line ${index} is not '#define ${PREFIX}<letters> <id>': ${line}")
  endif()
  set(name "${CMAKE_MATCH_1}")
  set(value "${CMAKE_MATCH_2}")
  if(NOT value EQUAL index)
    message(FATAL_ERROR "${HEADER}: ${PREFIX}${name} says ${value} but stands at id ${index}")
  endif()
  string(TOLOWER "${name}" lower)
  string(APPEND enum_lines "    ${PREFIX}${name} = ${index},\n")
  string(APPEND name_lines "    \"${lower}\",\n")
  math(EXPR index "${index} + 1")
endforeach()
if(version STREQUAL "")
  message(FATAL_ERROR "${HEADER}: no '#define Version' line")
endif()
if(index EQUAL 0)
  message(FATAL_ERROR "${HEADER}: no keyword lines with the prefix ${PREFIX}")
endif()

get_filename_component(header_name "${HEADER}" NAME)
set(ids "// Generated from ${header_name} at build time: do not edit.
#pragma once

enum oxKeyword : int {
${enum_lines}};

inline constexpr int oxNUM_KEYWORDS = ${index};
// The version the header gives.
inline constexpr int oxKEYWORD_VERSION = ${version};
")
set(names "// Generated from ${header_name} at build time: do not edit.
${name_lines}")

file(WRITE "${OUT_DIR}/oxkeywordids.h" "${ids}")
file(WRITE "${OUT_DIR}/oxkeywordnames.inc" "${names}")
