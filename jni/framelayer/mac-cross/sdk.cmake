# The fake macOS SDK and JDK home for the Mac build on Linux, made of
# links into sdk/ beside this file, so that an edit there is seen at once.
# Never shipped.
#
# common/    what every layout shares: a few C headers, minimal Objective-C
#            and Foundation headers for the Apple runtime, and .tbd stubs
# javavm/    JavaNativeFoundation inside JavaVM.framework (SDKs up to Xcode 12.1)
# toplevel/  JavaNativeFoundation as a framework of its own (Xcode 12.2 on)
#
# The JDK home's libjawt is no fake: it is the real libjawt.dylib of a
# pinned Mac Java runtime of the slice's architecture.
#
# The framework headers are the fakes of ../fakes/include; libc++'s
# headers come from Debian (fetch-libcxx.sh), where an SDK keeps
# them (usr/include/c++/v1). The stubs list only what the painter uses:
# regenerate-stubs.py writes them from the built object.
include_guard(GLOBAL)

set(LULLWATCH_MACOS_SDK_SOURCE "${CMAKE_CURRENT_LIST_DIR}/sdk")
set(LULLWATCH_MACOS_FAKES "${LULLWATCH_ROOT}/jni/framelayer/fakes/include")

# Links every file under <from> at the same place under <to>.
function(lullwatch_link_tree from to)
  file(GLOB_RECURSE files RELATIVE "${from}" "${from}/*")
  foreach(file IN LISTS files)
    get_filename_component(parent "${to}/${file}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${from}/${file}" "${to}/${file}" SYMBOLIC)
  endforeach()
endfunction()

# lullwatch_macos_sdk(<javavm|toplevel> <dir>): the SDK with JavaNativeFoundation
# in that layout, made afresh in <dir>.
function(lullwatch_macos_sdk layout dir)
  if(NOT layout MATCHES "^(javavm|toplevel)$")
    message(FATAL_ERROR "no fake SDK layout '${layout}': javavm or toplevel")
  endif()
  execute_process(COMMAND "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/fetch-libcxx.sh"
    OUTPUT_VARIABLE libcxx OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${dir}")
  lullwatch_link_tree("${LULLWATCH_MACOS_SDK_SOURCE}/common" "${dir}")
  lullwatch_link_tree("${LULLWATCH_MACOS_SDK_SOURCE}/${layout}" "${dir}")
  file(MAKE_DIRECTORY "${dir}/usr/include/c++")
  file(CREATE_LINK "${libcxx}" "${dir}/usr/include/c++/v1" SYMBOLIC)
  set(frameworks "${dir}/System/Library/Frameworks")
  if(layout STREQUAL "javavm")
    set(jnf "${frameworks}/JavaVM.framework/Frameworks/JavaNativeFoundation.framework")
  else()
    set(jnf "${frameworks}/JavaNativeFoundation.framework")
  endif()
  file(CREATE_LINK "${LULLWATCH_MACOS_FAKES}/JavaNativeFoundation" "${jnf}/Headers" SYMBOLIC)
  foreach(framework IN ITEMS AppKit CoreFoundation CoreGraphics QuartzCore)
    file(CREATE_LINK "${LULLWATCH_MACOS_FAKES}/${framework}" "${frameworks}/${framework}.framework/Headers" SYMBOLIC)
  endforeach()
endfunction()

# lullwatch_macos_jdk(<jdk> <runtime> <dir>): a JDK home for the Mac build in
# <dir>: the installed JDK <jdk>'s own javac (which writes the JNI headers),
# jni.h and jawt.h, its jni_md.h (one Unix header in every JDK, darwin's the
# same as linux's), the Mac's jawt_md.h, and the real lib/libjawt.dylib of
# the Mac Java runtime <runtime>, which the slice links against as it would
# on a Mac. Only its install name, versions and exports enter the library,
# never its path.
function(lullwatch_macos_jdk jdk runtime dir)
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}/include/darwin" "${dir}/bin")
  file(CREATE_LINK "${jdk}/bin/javac" "${dir}/bin/javac" SYMBOLIC)
  foreach(header IN ITEMS jni.h jawt.h)
    file(CREATE_LINK "${jdk}/include/${header}" "${dir}/include/${header}" SYMBOLIC)
  endforeach()
  file(CREATE_LINK "${jdk}/include/linux/jni_md.h" "${dir}/include/darwin/jni_md.h" SYMBOLIC)
  file(CREATE_LINK "${LULLWATCH_MACOS_FAKES}/jawt_md.h" "${dir}/include/darwin/jawt_md.h" SYMBOLIC)
  file(MAKE_DIRECTORY "${dir}/lib")
  file(CREATE_LINK "${runtime}/lib/libjawt.dylib" "${dir}/lib/libjawt.dylib" SYMBOLIC)
endfunction()
