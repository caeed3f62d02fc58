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
# Its framework headers declare just what the painter uses, and nothing of
# ../fakes (the Linux build's fakes, for the tests) goes into it; libc++'s
# headers come from Debian (fetch-libcxx.sh), where an SDK keeps
# them (usr/include/c++/v1). The stubs list only what the painter uses:
# regenerate-stubs.py writes them from the built object.
include_guard(GLOBAL)

set(LULLWATCH_MACOS_SDK_SOURCE "${CMAKE_CURRENT_LIST_DIR}/sdk")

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
  if(layout STREQUAL "javavm")
    # JavaNativeFoundation's headers are the same in both layouts.
    set(jnf_headers System/Library/Frameworks/JavaNativeFoundation.framework/Headers)
    file(CREATE_LINK "${LULLWATCH_MACOS_SDK_SOURCE}/toplevel/${jnf_headers}"
      "${dir}/System/Library/Frameworks/JavaVM.framework/Frameworks/JavaNativeFoundation.framework/Headers" SYMBOLIC)
  endif()
endfunction()

# lullwatch_macos_jdk(<jdk> <runtime> <dir>): a JDK home for the Mac build in
# <dir>: the installed JDK <jdk>'s own javac (which writes the JNI headers),
# and of the Mac Java runtime <runtime> its real headers, jni.h, jawt.h and
# darwin's jni_md.h and jawt_md.h, and its lib/libjawt.dylib, which the slice
# links against as it would on a Mac. Only libjawt's install name, versions
# and exports enter the library, never its path.
function(lullwatch_macos_jdk jdk runtime dir)
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}/include/darwin" "${dir}/bin")
  file(CREATE_LINK "${jdk}/bin/javac" "${dir}/bin/javac" SYMBOLIC)
  foreach(header IN ITEMS jni.h jawt.h darwin/jni_md.h darwin/jawt_md.h)
    file(CREATE_LINK "${runtime}/include/${header}" "${dir}/include/${header}" SYMBOLIC)
  endforeach()
  file(MAKE_DIRECTORY "${dir}/lib")
  file(CREATE_LINK "${runtime}/lib/libjawt.dylib" "${dir}/lib/libjawt.dylib" SYMBOLIC)
endfunction()
