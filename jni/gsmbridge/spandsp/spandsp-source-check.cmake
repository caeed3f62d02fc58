# Checks that what spandsp's units compile from in <spandsp> is what the pin
# gives: the cached tarball against spandsp.pin (fetch-spandsp.sh), then the
# unpacked tree (<spandsp>/source) against the tarball unpacked afresh and
# the config headers (<spandsp>/config, first on the units' include path)
# against ones written afresh. Nothing in the build folder vouches for
# itself: what is expected is made again from the pin on every run. Fails
# naming every file changed, missing or added (an added header in either
# folder would shadow another).
#   cmake -DSPANDSP=<build>/_deps/spandsp -DWINDOWS=ON|OFF -DCACHE=<cache> -P spandsp-source-check.cmake
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/spandsp-source.cmake")

spandsp_tarball(tarball "${CACHE}")
# What is expected is made in a folder of this run's own, removed at the end,
# so that two builds of one tree at once never check against each other's
# half-made one.
execute_process(COMMAND mktemp -d "${SPANDSP}/expected.XXXXXXXX"
  OUTPUT_VARIABLE expected OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_VARIABLE why ERROR_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "spandsp: no folder to unpack the pinned tarball into for the check: ${why}")
endif()
spandsp_extract("${tarball}" "${expected}/source")
spandsp_write_config("${expected}/config" "${WINDOWS}")

set(problems "")
foreach(part IN ITEMS source config)
  file(GLOB_RECURSE wanted RELATIVE "${expected}/${part}" "${expected}/${part}/*")
  file(GLOB_RECURSE present RELATIVE "${SPANDSP}/${part}" "${SPANDSP}/${part}/*")
  foreach(path IN LISTS wanted)
    if(NOT path IN_LIST present)
      list(APPEND problems "${part}/${path} is missing")
    else()
      file(SHA256 "${expected}/${part}/${path}" want)
      file(SHA256 "${SPANDSP}/${part}/${path}" have)
      if(NOT have STREQUAL want)
        list(APPEND problems "${part}/${path} was changed")
      endif()
    endif()
  endforeach()
  foreach(path IN LISTS present)
    if(NOT path IN_LIST wanted)
      list(APPEND problems "${part}/${path} was added")
    endif()
  endforeach()
endforeach()
file(REMOVE_RECURSE "${expected}")
if(problems)
  list(JOIN problems "; " problems)
  message(FATAL_ERROR "spandsp: what its units compile from in ${SPANDSP} is not what the pinned tarball "
    "(${tarball}) and the build's config give: ${problems}. "
    "Remove ${SPANDSP} and configure again to have it made afresh.")
endif()
