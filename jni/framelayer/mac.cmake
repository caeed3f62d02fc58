# The Mac deliverable, libframelayer.dylib, of one slice: on a Mac, or here
# through mac-cross/toolchain.cmake (mac-cross/ runs it on the macos-x64
# preset). Included by CMakeLists.txt after project(), before any language.

# For macOS 10.8 clang picks libstdc++, which no current SDK has.
foreach(lang IN ITEMS CXX OBJCXX)
  string(APPEND CMAKE_${lang}_FLAGS_INIT " -stdlib=libc++")
endforeach()
# The slice decides the variant of the source (FRAMELAYER_JNF) and where the
# library lands (dist/<target>/).
if(CMAKE_OSX_ARCHITECTURES STREQUAL "x86_64")
  set(target macos-x64)
  set(jnf 1)
elseif(CMAKE_OSX_ARCHITECTURES STREQUAL "arm64")
  set(target macos-arm64)
  set(jnf 0)
else()
  message(FATAL_ERROR "CMAKE_OSX_ARCHITECTURES is '${CMAKE_OSX_ARCHITECTURES}': build one slice at a time, "
    "x86_64 or arm64, each against a JDK of its own architecture, and join them with lipo (see jni/framelayer/mac-cross/README.md)")
endif()
if(NOT LULLWATCH_TARGET)
  set(LULLWATCH_TARGET ${target})
endif()
# /usr/bin/javac is only a launcher there; the JDK gives jni.h, jawt.h and
# libjawt, which must be of the slice's architecture.
if(NOT LULLWATCH_JDK_HOME AND EXISTS /usr/libexec/java_home)
  execute_process(COMMAND /usr/libexec/java_home --arch ${CMAKE_OSX_ARCHITECTURES}
    OUTPUT_VARIABLE LULLWATCH_JDK_HOME OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE no_jdk)
endif()
if(NOT LULLWATCH_JDK_HOME OR no_jdk)
  message(FATAL_ERROR "No ${CMAKE_OSX_ARCHITECTURES} JDK found (/usr/libexec/java_home --arch "
    "${CMAKE_OSX_ARCHITECTURES} names none): install one, or name its home with -DLULLWATCH_JDK_HOME=<folder>.")
endif()
enable_language(C)
enable_language(CXX)
include(${CMAKE_CURRENT_LIST_DIR}/../../build-tools/cmake/lullwatch.cmake)

# CMake 3.25 takes the Objective-C++ install-name flag from Objective-C's,
# which it never sets: without it the install name is the build path.
if(NOT CMAKE_SHARED_LIBRARY_SONAME_OBJCXX_FLAG)
  set(CMAKE_SHARED_LIBRARY_SONAME_OBJCXX_FLAG "${CMAKE_SHARED_LIBRARY_SONAME_CXX_FLAG}")
endif()

# The two JNI names exported (with Mach-O's leading underscore), install name
# /usr/local/lib/libframelayer.dylib, and no run-path of its own: the JDK's
# libjawt is named @rpath/libjawt.dylib and is found through the run-path of
# the Java launcher that loads the library.
lullwatch_export_file(${exports} LINK exported_symbols)

# Looked up at every configure: libjawt is the one of the JDK home named now.
unset(JAWT_LIBRARY CACHE)
find_library(JAWT_LIBRARY jawt PATHS "${LULLWATCH_JDK_HOME}/lib" NO_DEFAULT_PATH REQUIRED)
set(frameworks "")
if(jnf)
  # SDKs up to Xcode 12.1 keep JavaNativeFoundation inside JavaVM.framework;
  # later ones have it at the top, in the SDK's System/Library/Frameworks,
  # which CMake's own framework search covers ahead of these paths.
  find_library(JAVA_NATIVE_FOUNDATION JavaNativeFoundation
    PATHS "${CMAKE_OSX_SYSROOT}/System/Library/Frameworks/JavaVM.framework/Frameworks"
          /System/Library/Frameworks/JavaVM.framework/Frameworks
    REQUIRED)
  list(APPEND frameworks "${JAVA_NATIVE_FOUNDATION}")
  set(system_frameworks QuartzCore ApplicationServices CoreGraphics CoreFoundation Foundation)
else()
  # AppKit names the run-loop modes of a modal panel and of event tracking.
  set(system_frameworks QuartzCore AppKit ApplicationServices CoreGraphics CoreFoundation Foundation)
endif()
foreach(framework IN LISTS system_frameworks)
  find_library(${framework}_FRAMEWORK ${framework} REQUIRED)
  list(APPEND frameworks "${${framework}_FRAMEWORK}")
endforeach()

add_library(framelayer SHARED ${source})
target_include_directories(framelayer PRIVATE "${LULLWATCH_JDK_HOME}/include" "${LULLWATCH_JDK_HOME}/include/darwin"
  "${LULLWATCH_ROOT}/guards")
# clang links the Objective-C runtime by itself only for ARC.
target_compile_definitions(framelayer PRIVATE FRAMELAYER_JNF=${jnf})
target_link_libraries(framelayer PRIVATE "${JAWT_LIBRARY}" ${frameworks} objc)
target_link_options(framelayer PRIVATE "LINKER:-exported_symbols_list,${exported_symbols}")
lullwatch_jni_contract(framelayer CLASS ${java_class} DEF ${exports} PLAIN_EXPORTS NATIVES ${natives})
set_target_properties(framelayer PROPERTIES
  OBJCXX_STANDARD 17
  OBJCXX_VISIBILITY_PRESET hidden
  MACHO_CURRENT_VERSION ${LULLWATCH_VERSION}
  MACHO_COMPATIBILITY_VERSION ${LULLWATCH_VERSION_MAJOR}.0.0
  INSTALL_NAME_DIR /usr/local/lib
  BUILD_WITH_INSTALL_NAME_DIR ON
  BUILD_WITH_INSTALL_RPATH ON
  LINK_DEPENDS "${exported_symbols}"
  LIBRARY_OUTPUT_DIRECTORY "${LULLWATCH_DIST_DIR}")
foreach(config IN ITEMS DEBUG RELEASE RELWITHDEBINFO MINSIZEREL)
  set_target_properties(framelayer PROPERTIES LIBRARY_OUTPUT_DIRECTORY_${config} "${LULLWATCH_DIST_DIR}")
endforeach()
