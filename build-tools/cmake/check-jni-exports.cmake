# cmake -DHEADER=<javac -h header> -DDEF=<file.def> -DEXPORTS=<name,...>
#       [-DPLAIN=ON] -P check-jni-exports.cmake
#
# Fails when an export name of a .def (EXPORTS, as the .def reader gives them)
# is not what the JVM looks up for a native that the header declares.
#
# A 32-bit Windows JVM looks a native up under its standard-call name first:
# _Name@N, where N is the bytes of its arguments, 4 for each parameter and 8
# for a jlong or a jdouble, the JNIEnv* and the jobject or jclass included.
# The header's prototypes are javac's rendering of the Java declarations, so N
# is taken from them. A library exporting plain names (PLAIN) is looked up
# under Name, which the JVM tries next. The internal name after "=" is the
# C++ definition's own, which the header already holds to the Java types; a
# wrong @N there fails the 32-bit link.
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
  if(PLAIN)
    list(APPEND natives "${name}")
  else()
    list(APPEND natives "_${name}@${bytes}")
  endif()
endforeach()
if(NOT natives)
  message(FATAL_ERROR "${HEADER} declares no natives")
endif()

string(REPLACE "," ";" exports "${EXPORTS}")
set(wrong "")
foreach(export IN LISTS exports)
  if(NOT export IN_LIST natives)
    list(APPEND wrong "${export}")
  endif()
endforeach()
if(wrong)
  list(JOIN wrong "\n  " wrong)
  list(JOIN natives "\n  " natives)
  message(FATAL_ERROR "${DEF} exports names that no Java declaration gives:\n  ${wrong}\n"
    "The natives of ${HEADER} are looked up as:\n  ${natives}")
endif()
