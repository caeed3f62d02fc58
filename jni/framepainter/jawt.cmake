# The Java runtime's JAWT on Windows as the target `jawt::jawt`: an import
# library of jawt.dll made with dlltool from the project's own .def
# (jawt.def beside this), so that a library binds to JAWT_GetAWT at
# load time, through its import table, as it would with a Windows JDK's
# jawt.lib. The .def is written for 32-bit Windows; the 64-bit runtime exports
# the bare name, so the other targets get a .def derived from it (exports.cmake).
include_guard(GLOBAL)

# JAWT's Windows side: nothing to make elsewhere.
if(WIN32)
  set(jawt_def "${CMAKE_CURRENT_LIST_DIR}/jawt.def")
  set(jawt_dir "${CMAKE_BINARY_DIR}/_deps/jawt")
  set(jawt_import_library "${jawt_dir}/libjawt.a")
  file(MAKE_DIRECTORY "${jawt_dir}")
  lullwatch_export_file("${jawt_def}" LINK jawt_target_def)

  # dlltool names the library's symbols after the path it is given: a relative
  # one keeps the build tree's location out of the DLLs' debug files.
  add_custom_command(OUTPUT "${jawt_import_library}"
    COMMAND "${LULLWATCH_DLLTOOL}" -d "${jawt_target_def}" -l libjawt.a
    WORKING_DIRECTORY "${jawt_dir}"
    DEPENDS "${jawt_target_def}"
    COMMENT "Import library of jawt.dll")
  add_custom_target(jawt-import-library DEPENDS "${jawt_import_library}")
  add_library(jawt::jawt STATIC IMPORTED GLOBAL)
  set_target_properties(jawt::jawt PROPERTIES IMPORTED_LOCATION "${jawt_import_library}")
  add_dependencies(jawt::jawt jawt-import-library)
endif()
