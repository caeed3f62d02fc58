# cmake -DHEADER=<javac -h header> -DDEF=<file.def> [-DPLAIN=ON]
#       [-DNATIVES=<method>,...] [-DWRITE=ON] [-DWRITE_COMMAND=<text>]
#       -P check-jni-exports.cmake
#
# The exports of a .def, the lines under its EXPORTS line, are computed from
# the header's natives (NATIVES: only those methods, where another library
# has the class's others), one line each in the header's order, which is the
# Java declaration's. Checking (the build, before the library links), the
# .def must hold exactly those lines, or the build stops naming
# WRITE_COMMAND, the build's target that runs this script with WRITE=ON.
# Writing, they replace what is under EXPORTS and the lines above it stay;
# a .def that is not there yet is started with a LIBRARY line (and without
# HEADER, with no exports: what a new library is configured with).
#
# A 32-bit Windows JVM looks a native up under its standard-call name first:
# _Name@N, where N is the bytes of its arguments, 4 for each parameter and 8
# for a jlong or a jdouble, the JNIEnv* and the jobject or jclass included.
# The header's prototypes are javac's rendering of the Java declarations, so N
# is taken from them. A line is `_Name@N = Name@N`, the exported name, then
# the 32-bit definition's own symbol. A library exporting plain names (PLAIN)
# is looked up under Name, which the JVM tries next and which says nothing
# of the arguments: its line is `Name = Name@N`, and that symbol still holds
# the .def to the Java types.
cmake_minimum_required(VERSION 3.25)
get_filename_component(library "${DEF}" NAME_WE)

set(lines "")
if(HEADER)
  file(READ "${HEADER}" text)
  # javac names the header after the class, as JNI prefixes its natives.
  get_filename_component(class "${HEADER}" NAME_WE)
  string(REPLACE "," ";" wanted "${NATIVES}")
  string(REGEX MATCHALL "JNICALL [A-Za-z0-9_]+[ \t\r\n]*\\([^)]*\\)" prototypes "${text}")
  set(found "")
  foreach(prototype IN LISTS prototypes)
    string(REGEX MATCH "JNICALL ([A-Za-z0-9_]+)[ \t\r\n]*\\(([^)]*)\\)" _ "${prototype}")
    set(name "${CMAKE_MATCH_1}")
    string(REPLACE "," ";" parameters "${CMAKE_MATCH_2}")
    string(REPLACE "Java_${class}_" "" method "${name}")
    if(wanted AND NOT method IN_LIST wanted)
      continue()
    endif()
    list(APPEND found "${method}")
    set(bytes 0)
    foreach(parameter IN LISTS parameters)
      string(STRIP "${parameter}" parameter)
      if(parameter MATCHES "^j(long|double)$")
        math(EXPR bytes "${bytes} + 8")
      else()
        math(EXPR bytes "${bytes} + 4")
      endif()
    endforeach()
    if(PLAIN)
      string(APPEND lines "${name} = ${name}@${bytes}\n")
    else()
      string(APPEND lines "_${name}@${bytes} = ${name}@${bytes}\n")
    endif()
  endforeach()
  if(NOT lines)
    message(FATAL_ERROR "${HEADER} declares no natives")
  endif()
  foreach(method IN LISTS wanted)
    if(NOT method IN_LIST found)
      message(FATAL_ERROR "${library}'s natives name ${method}, which ${HEADER} does not declare")
    endif()
  endforeach()
endif()

# The .def as its preamble (to the end of the EXPORTS line) and its exports.
string(CONCAT preamble "; ${library}.dll's exports, one line for each native of its Java class: the\n"
  "; build's target write-def.${library} writes the lines under EXPORTS, and the\n"
  "; build checks them. Every target's export list and the PE check come from here.\n"
  "LIBRARY ${library}.dll\nEXPORTS\n")
set(exports "")
if(EXISTS "${DEF}")
  file(READ "${DEF}" text)
  if(NOT text MATCHES "^(.*\n)?[ \t]*EXPORTS[ \t]*(\n|$)")
    message(FATAL_ERROR "${DEF} has no EXPORTS line")
  endif()
  string(LENGTH "${CMAKE_MATCH_0}" length)
  string(SUBSTRING "${text}" 0 ${length} preamble)
  string(SUBSTRING "${text}" ${length} -1 exports)
  if(NOT preamble MATCHES "\n$")
    string(APPEND preamble "\n")
  endif()
elseif(NOT WRITE)
  message(FATAL_ERROR "${DEF} is not there; ${WRITE_COMMAND} writes it")
endif()

if(WRITE)
  if(NOT EXISTS "${DEF}" OR NOT exports STREQUAL lines)
    file(WRITE "${DEF}" "${preamble}${lines}")
    message(STATUS "wrote the exports of ${DEF}")
  endif()
elseif(NOT exports STREQUAL lines)
  # Indented, message() leaves the lines as they are.
  string(REGEX REPLACE "([^\n]+)" "  \\1" has "${exports}")
  string(REGEX REPLACE "([^\n]+)" "  \\1" give "${lines}")
  message(FATAL_ERROR "${DEF} does not export what the Java declarations give. Under EXPORTS it has:\n"
    "${has}\nwhere the natives of ${HEADER} give:\n${give}\nThe build writes them into the .def:\n"
    "  ${WRITE_COMMAND}")
endif()
