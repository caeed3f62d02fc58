# Every form of an export list, derived here from one .def, for the target
# being built (LULLWATCH_TARGET).
#
# The committed .def is the one reviewed list: it is what a 32-bit Windows
# JVM looks up (the standard-call names are written out in it, so a change to
# them shows in a diff), the build checks it against the Java declarations
# (check-jni-exports.cmake), and jawt's and the test jawt's, which no Java
# class declares, are .def files too. So each other form is read off it here,
# by one rule: a name as the .def's first column gives it on windows-x86, the
# same without the standard-call decoration (leading underscore, trailing @N)
# on every other target, and with Mach-O's leading underscore on the Mac.
include_guard(GLOBAL)

# lullwatch_export_symbols(<out_var> <symbol>...): each symbol, written as
# 32-bit Windows spells it, as this target spells it.
function(lullwatch_export_symbols out_var)
  set(symbols ${ARGN})
  if(NOT LULLWATCH_TARGET STREQUAL "windows-x86")
    list(TRANSFORM symbols REPLACE "^_?([A-Za-z0-9_]+)(@[0-9]+)?$" "\\1")
  endif()
  if(LULLWATCH_TARGET MATCHES "^macos-")
    list(TRANSFORM symbols PREPEND "_")
  endif()
  set(${out_var} "${symbols}" PARENT_SCOPE)
endfunction()

# lullwatch_export_file(<def> <form> <out_var>): the path of a file, made at
# configure time, that holds the .def's exports in one form:
#   LINK   what this target's linker takes: the .def itself on windows-x86,
#          a .def of the target's names (its LIBRARY line kept) on the other
#          Windows targets, an ELF version script on Linux, an exported
#          symbols list on the Mac
#   NAMES  the names the built library exports, one a line, as the
#          structure checks (pe-check.py, macho-check.py) compare them
function(lullwatch_export_file def form out_var)
  get_filename_component(def "${def}" ABSOLUTE)
  get_filename_component(name "${def}" NAME_WE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${def}")
  file(STRINGS "${def}" lines)
  set(names "")
  set(library "")
  set(in_exports FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*EXPORTS")
      set(in_exports TRUE)
    elseif(line MATCHES "^[ \t]*LIBRARY")
      set(library "${line}\n")
    elseif(in_exports AND line MATCHES "^[ \t]*([^ \t;=]+)")
      list(APPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  lullwatch_export_symbols(names ${names})
  set(dir "${CMAKE_CURRENT_BINARY_DIR}")
  if(form STREQUAL "LINK" AND LULLWATCH_TARGET STREQUAL "windows-x86")
    set(${out_var} "${def}" PARENT_SCOPE)
    return()
  elseif(form STREQUAL "LINK" AND WIN32)
    list(JOIN names "\n" body)
    set(file "${dir}/${name}-${LULLWATCH_TARGET}.def")
    set(content "${library}EXPORTS\n${body}\n")
  elseif(form STREQUAL "LINK" AND NOT APPLE)
    list(JOIN names ";\n    " body)
    set(file "${dir}/${name}.map")
    set(content "{\n  global:\n    ${body};\n  local: *;\n};\n")
  elseif(form STREQUAL "LINK" OR form STREQUAL "NAMES")
    list(JOIN names "\n" body)
    set(file "${dir}/${name}-exports.txt")
    set(content "${body}\n")
  else()
    message(FATAL_ERROR "lullwatch_export_file: no form '${form}' (LINK or NAMES)")
  endif()
  file(CONFIGURE OUTPUT "${file}" CONTENT "${content}" @ONLY)
  set(${out_var} "${file}" PARENT_SCOPE)
endfunction()
