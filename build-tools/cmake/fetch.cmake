# lullwatch_fetch(<out_var> <command>...): runs a fetcher of a pinned file
# (one built on build-tools/internal/pinned-fetch.sh), which prints the path
# of what it fetched and says on stderr how a first fetch came; <out_var> gets
# the path. A failed fetch stops the configure with the fetcher's reason;
# otherwise what it said becomes a status line, which build-tools' scripts
# show of a first configure. The toolchain files include it too, before any
# project.
include_guard(GLOBAL)

function(lullwatch_fetch out_var)
  execute_process(COMMAND ${ARGN}
    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_VARIABLE why ERROR_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE fetched)
  if(NOT fetched EQUAL 0)
    message(FATAL_ERROR "${why}")
  elseif(why)
    message(STATUS "${why}")
  endif()
  set(${out_var} "${path}" PARENT_SCOPE)
endfunction()
