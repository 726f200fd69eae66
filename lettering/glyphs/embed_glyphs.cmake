# Turns one glyph file into C++ rows at build time, so that the program never
# reads glyph files while it runs and a broken file stops the build.
#
#   cmake -DIN=<file.glyphs> [-DSHARED=<file.glyphs>] -DOUT=<file.cpp> -DSYMBOL=<name> -P embed_glyphs.cmake
#
# Notation: "code <n>" opens the glyph of character code n (40..59, each once);
# every following "<row> |<characters>|" line is one written row (blanks before
# the row number allowed), rows ascending, 1..60. The characters between the
# bars are the row exactly. Blank lines are ignored.
#
# Two fonts of one design keep their common rows once, in a SHARED file: a glyph
# may then appear in both files, each giving some of its rows, but no row may be
# given twice. The rows come out in code order, each glyph top to bottom.
cmake_minimum_required(VERSION 3.25)
set(_count 0)
set(_keys "")
# Reads one glyph file into _row_<key> variables (key = code * 100 + row) and
# the list of keys.
macro(_glyph_read _file)
  file(STRINGS "${_file}" _lines ENCODING UTF-8)
  set(_code "")
  set(_row 0)
  set(_seen "")
  set(_n 0)
  foreach(_l IN LISTS _lines)
    math(EXPR _n "${_n} + 1")
    if(_l MATCHES "^[ ]*$")
      continue()
    elseif(_l MATCHES "^code ([0-9]+)$")
      set(_code "${CMAKE_MATCH_1}")
      if(_code LESS 40 OR _code GREATER 59)
        message(FATAL_ERROR "${_file}:${_n}: code ${_code} outside 40..59")
      endif()
      if("${_code}" IN_LIST _seen)
        message(FATAL_ERROR "${_file}:${_n}: code ${_code} given twice")
      endif()
      list(APPEND _seen "${_code}")
      set(_row 0)
    elseif(_l MATCHES "^[ ]*([0-9]+) \\|([^\"\\\\|]*)\\|$")
      set(_r "${CMAKE_MATCH_1}")
      set(_text "${CMAKE_MATCH_2}")
      if(_code STREQUAL "")
        message(FATAL_ERROR "${_file}:${_n}: row before the first code line")
      endif()
      if(_r LESS 1 OR _r GREATER 60)
        message(FATAL_ERROR "${_file}:${_n}: row ${_r} outside 1..60")
      endif()
      if(NOT _r GREATER _row)
        message(FATAL_ERROR "${_file}:${_n}: row ${_r} not above the previous row ${_row}")
      endif()
      set(_row ${_r})
      math(EXPR _key "${_code} * 100 + ${_r}")
      if(DEFINED _row_${_key})
        message(FATAL_ERROR "${_file}:${_n}: code ${_code} row ${_r} also given in the shared file")
      endif()
      set(_row_${_key} "${_text}")
      list(APPEND _keys ${_key})
      math(EXPR _count "${_count} + 1")
    else()
      message(FATAL_ERROR "${_file}:${_n}: not a code line nor a row line: '${_l}'")
    endif()
  endforeach()
endmacro()
if(DEFINED SHARED)
  _glyph_read("${SHARED}")
endif()
_glyph_read("${IN}")
# Keys are code * 100 + row, all four digits long: text order is code order.
list(SORT _keys)
# The file's name only: an absolute path would make the unit differ between
# two checkouts of the same tree, and the build's caches would miss.
get_filename_component(_in_name "${IN}" NAME)
set(_out "// Generated from ${_in_name}; edit that file, not this one.\n#include \"lettering/glyphs/QDINIRAF.h\"\n\n")
string(APPEND _out "extern const RAFGlyphRow ${SYMBOL}[];\nconst RAFGlyphRow ${SYMBOL}[] = {\n")
foreach(_key IN LISTS _keys)
  math(EXPR _c "${_key} / 100")
  math(EXPR _r "${_key} % 100")
  string(APPEND _out "    {${_c}, ${_r}, \"${_row_${_key}}\"},\n")
endforeach()
string(APPEND _out "};\nextern const size_t ${SYMBOL}Count;\nconst size_t ${SYMBOL}Count = ${_count};\n")
file(WRITE "${OUT}.tmp" "${_out}")
file(RENAME "${OUT}.tmp" "${OUT}")
