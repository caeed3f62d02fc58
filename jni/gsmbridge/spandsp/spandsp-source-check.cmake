# Checks that what spandsp's units compile from in <spandsp> is what the pin
# gives: the cached tarball against spandsp.pin (fetch-spandsp.sh), then the
# unpacked tree (<spandsp>/source) against the tarball's files that
# spandsp_extract takes, and the config headers (<spandsp>/config, first on
# the units' include path) against ones written afresh, both by
# build-tools/internal/tree-check.py. Nothing in the build folder vouches for
# itself: what is expected is made again from the pin on every run. Fails
# naming every file changed, missing or added (an added header in either
# folder would shadow another).
#   cmake -DSPANDSP=<build>/_deps/spandsp -DWINDOWS=ON|OFF -DCACHE=<cache> -P spandsp-source-check.cmake
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/spandsp-source.cmake")

spandsp_tarball(tarball "${CACHE}")
# The expected config headers are written in a folder of this run's own,
# removed at the end, so that two builds of one tree at once never check
# against each other's half-made one.
execute_process(COMMAND mktemp -d "${SPANDSP}/expected.XXXXXXXX"
  OUTPUT_VARIABLE expected OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_VARIABLE why ERROR_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "spandsp: no folder to write the expected config headers into for the check: ${why}")
endif()
spandsp_write_config("${expected}" "${WINDOWS}")

set(tree_check python3 "${CMAKE_CURRENT_LIST_DIR}/../../../build-tools/internal/tree-check.py")
set(problems "")
foreach(part IN ITEMS source config)
  if(part STREQUAL "source")
    set(want "${tarball}" "${SPANDSP}/source" ${spandsp_patterns})
  else()
    set(want "${expected}" "${SPANDSP}/config")
  endif()
  execute_process(COMMAND ${tree_check} ${want}
    OUTPUT_VARIABLE differs OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(differs)
    list(APPEND problems "in ${part}/, ${differs}")
  endif()
endforeach()
file(REMOVE_RECURSE "${expected}")
if(problems)
  list(JOIN problems "; " problems)
  message(FATAL_ERROR "spandsp: what its units compile from in ${SPANDSP} is not what the pinned tarball "
    "(${tarball}) and the build's config give: ${problems}. "
    "Remove ${SPANDSP} and configure again to have it made afresh.")
endif()
