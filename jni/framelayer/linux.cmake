# The painter on Linux, for the tests and fuzzing harnesses (the presets of
# ${linux}, which CMakeLists.txt names): framelayer.mm built with clang against
# GNUstep's Foundation and the fakes of the Mac (fakes/), once for each
# variant of the source.

# Objective-C++ is clang's; g++ builds the rest of the tree.
if(NOT CMAKE_OBJCXX_COMPILER)
  find_program(LULLWATCH_CLANGXX NAMES clang++ clang++-14 REQUIRED)
  set(CMAKE_OBJCXX_COMPILER "${LULLWATCH_CLANGXX}")
endif()
enable_language(OBJCXX)
lullwatch_subdirectory(fakes ON ${linux})
lullwatch_natives(framelayer ON ${linux} CLASS ${java_class})

# One build for each variant of the source, kept in the build tree, out of
# dist/: framelayer.variant.jnf with JavaNativeFoundation's fake, as the
# x86-64 deliverable; framelayer.variant.appkit with public Foundation and
# AppKit API on GNUstep's own main thread, as the arm64 one. Each has the
# same tests and fuzzing harness. With AppKit's API the tests run on a
# thread of their own while GNUstep's main thread runs its run loop in
# AWT's private mode alone (tests/appkit_main.mm), so every hand-over
# crosses threads as in an AWT application.
foreach(variant IN ITEMS jnf:1 appkit:0)
  string(REPLACE ":" ";" variant "${variant}")
  list(GET variant 0 name)
  list(GET variant 1 jnf)
  set(library framelayer.variant.${name})
  jni_library(${library} ON ${linux} JAVA_CLASS ${java_class} DEF ${exports} PLAIN_EXPORTS NATIVES ${natives} SOURCES ${source}
    OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/variant-${name}"
    # libjawt is found through the library's own run-path, as on a Mac.
    LIBRARIES framelayer.fake.jawt)
  framelayer_use_fakes(${library})
  # The programs that link it are built for the same variant.
  target_compile_definitions(${library} PUBLIC FRAMELAYER_JNF=${jnf})
  target_link_options(${library} PRIVATE -Wl,--enable-new-dtags)
  set_target_properties(${library} PROPERTIES OUTPUT_NAME framelayer OBJCXX_VISIBILITY_PRESET hidden)

  set(sources tests/framelayer_fixture.mm tests/layer_test.mm tests/bracket_test.mm)
  if(name STREQUAL "appkit")
    list(APPEND sources tests/appkit_main.mm tests/main_thread_test.mm)
  endif()
  # GNUstep and libobjc keep their start-up allocations for the whole process.
  set(environment "")
  if(LULLWATCH_SANITIZE)
    set(environment "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
  endif()
  lullwatch_test(framelayer.test.natives-${name} ON linux-x64 linux-sanitize
    SOURCES ${sources} LIBRARIES ${library} framelayer.natives.linked ENVIRONMENT "${environment}")
  lullwatch_fuzzer(framelayer.fuzz.natives-${name} ON linux-fuzz SEEDS natives
    SOURCES fuzz/framelayer_natives_fuzzer.mm LIBRARIES ${library} framelayer.natives.linked)
  foreach(program IN ITEMS framelayer.test.natives-${name} framelayer.fuzz.natives-${name})
    if(TARGET ${program})
      framelayer_use_fakes(${program})
      target_include_directories(${program} PRIVATE fakes/controls)
    endif()
  endforeach()
  # Work the main thread is never offered in its mode leaves the caller
  # waiting for good: that fails here rather than stalling the run.
  if(TEST framelayer.test.natives-${name})
    set_tests_properties(framelayer.test.natives-${name} PROPERTIES TIMEOUT 300)
  endif()
endforeach()
