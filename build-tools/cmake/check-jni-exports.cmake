# cmake -DHEADER=<javac -h header> -DDEF=<file.def> -DEXPORTS=<name,...>
#       -DINTERNAL=<name,...> [-DPLAIN=ON] -P check-jni-exports.cmake
#
# Fails when a line of a .def (its exported and internal names, as the .def
# reader gives them) does not name a native of the header as the JVM and the
# 32-bit linker know it.
#
# A 32-bit Windows JVM looks a native up under its standard-call name first:
# _Name@N, where N is the bytes of its arguments, 4 for each parameter and 8
# for a jlong or a jdouble, the JNIEnv* and the jobject or jclass included.
# The header's prototypes are javac's rendering of the Java declarations, so N
# is taken from them. A library exporting plain names (PLAIN) is looked up
# under Name, which the JVM tries next and which says nothing of the
# arguments: there the internal name, Name@N (the 32-bit definition's own
# symbol), is what holds the .def to the Java types.
cmake_minimum_required(VERSION 3.25)
file(READ "${HEADER}" text)
string(REGEX MATCHALL "JNICALL [A-Za-z0-9_]+[ \t\r\n]*\\([^)]*\\)" prototypes "${text}")
set(natives "")
foreach(prototype IN LISTS prototypes)
  string(REGEX MATCH "JNICALL ([A-Za-z0-9_]+)[ \t\r\n]*\\(([^)]*)\\)" _ "${prototype}")
  set(name "${CMAKE_MATCH_1}")
  string(REPLACE "," ";" parameters "${CMAKE_MATCH_2}")
  set(bytes 0)
  foreach(parameter IN LISTS parameters)
    string(STRIP "${parameter}" parameter)
    if(parameter MATCHES "^j(long|double)$")
      math(EXPR bytes "${bytes} + 8")
    else()
      math(EXPR bytes "${bytes} + 4")
    endif()
  endforeach()
  list(APPEND natives "${name}")
  set(symbol_${name} "${name}@${bytes}")
  if(PLAIN)
    set(exported_${name} "${name}")
  else()
    set(exported_${name} "_${name}@${bytes}")
  endif()
endforeach()
if(NOT natives)
  message(FATAL_ERROR "${HEADER} declares no natives")
endif()

string(REPLACE "," ";" exports "${EXPORTS}")
string(REPLACE "," ";" internal_names "${INTERNAL}")
set(wrong "")
foreach(export internal IN ZIP_LISTS exports internal_names)
  set(native "")
  foreach(name IN LISTS natives)
    if(export STREQUAL exported_${name})
      set(native "${name}")
    endif()
  endforeach()
  if(NOT native)
    list(APPEND wrong "${export}: no native is exported under this name")
  elseif(NOT internal STREQUAL export AND NOT internal STREQUAL symbol_${native})
    list(APPEND wrong "${export} = ${internal}: the Java declaration gives ${symbol_${native}}")
  endif()
endforeach()
if(wrong)
  set(expected "")
  foreach(name IN LISTS natives)
    list(APPEND expected "${exported_${name}} = ${symbol_${name}}")
  endforeach()
  list(JOIN wrong "\n  " wrong)
  list(JOIN expected "\n  " expected)
  message(FATAL_ERROR "${DEF} disagrees with the Java declarations:\n  ${wrong}\n"
    "The natives of ${HEADER} are:\n  ${expected}")
endif()
