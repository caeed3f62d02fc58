# The Mac build on Linux: Debian's clang for x86-64 or arm64 macOS (Apple's
# Objective-C runtime, manual retain/release and blocks, as on a Mac) and
# lld's Mach-O linker. The SDK is given as CMAKE_OSX_SYSROOT: the fake one
# that the project beside this file assembles (sdk.cmake). The project itself
# decides the deployment target and the C++ library, as it does on a Mac; the
# slice it builds (CMAKE_OSX_ARCHITECTURES, x86_64 unless arm64 is asked for)
# picks the compiler's target here.
set(CMAKE_SYSTEM_NAME Darwin)
if(CMAKE_OSX_ARCHITECTURES STREQUAL "arm64")
  set(CMAKE_SYSTEM_PROCESSOR arm64)
  set(CMAKE_SYSTEM_VERSION 20.0)  # Darwin 20: macOS 11
else()
  set(CMAKE_SYSTEM_PROCESSOR x86_64)
  set(CMAKE_SYSTEM_VERSION 12.0)  # Darwin 12: OS X 10.8
endif()

# Run from its own folder, clang looks for C++ headers in the SDK.
set(llvm_bin /usr/lib/llvm-14/bin)
set(CMAKE_C_COMPILER ${llvm_bin}/clang)
set(CMAKE_OBJC_COMPILER ${llvm_bin}/clang)
set(CMAKE_CXX_COMPILER ${llvm_bin}/clang++)
set(CMAKE_OBJCXX_COMPILER ${llvm_bin}/clang++)
set(CMAKE_AR ${llvm_bin}/llvm-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${llvm_bin}/llvm-ranlib CACHE FILEPATH "")
set(CMAKE_INSTALL_NAME_TOOL ${llvm_bin}/llvm-install-name-tool CACHE FILEPATH "")
# clang passes lld the -platform_version it needs only for ld64 609 or later.
# lld hashes the output for LC_UUID in chunks whose number follows its thread
# count, which defaults to the machine's CPUs: one thread gives the same UUID,
# and so the same bytes, on every machine.
foreach(kind IN ITEMS EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-fuse-ld=${llvm_bin}/ld64.lld -mlinker-version=609 -Wl,--threads=1")
endforeach()
# An environment LIBRARY_PATH would reach the linker as -L, for the
# compiler checks here and for every link at build time.
unset(ENV{LIBRARY_PATH})
foreach(lang IN ITEMS C CXX OBJC OBJCXX)
  set(CMAKE_${lang}_COMPILER_TARGET ${CMAKE_SYSTEM_PROCESSOR}-apple-macosx)
  set(CMAKE_${lang}_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env --unset=LIBRARY_PATH)
endforeach()

# What a Mac has and Linux has not: an SDK, and a JDK home (found on a Mac
# by /usr/libexec/java_home). CMake hands the SDK on to its compiler checks,
# not the JDK home, which they do not need.
get_property(in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
set(missing)
# The SDKs that build arm64 (Xcode 12.2 on) have the top-level layout; the
# JDK home is the one of the slice's architecture.
if(CMAKE_OSX_ARCHITECTURES STREQUAL "arm64")
  set(settings CMAKE_OSX_SYSROOT sdk-toplevel)
else()
  set(settings CMAKE_OSX_SYSROOT sdk-javavm)
endif()
if(NOT in_try_compile)
  list(APPEND settings LULLWATCH_JDK_HOME jdk-${CMAKE_SYSTEM_PROCESSOR})
endif()
while(settings)
  list(POP_FRONT settings setting stand_in)
  if(NOT ${setting} OR NOT IS_DIRECTORY "${${setting}}")
    list(APPEND missing "-D${setting}=<this checkout>/build/macos-x64/framelayer/mac-cross/${stand_in}")
  endif()
endwhile()
if(missing)
  list(JOIN missing " " missing)
  message(FATAL_ERROR "The Mac build on Linux needs an SDK and a JDK home besides this toolchain file; "
    "missing or not a folder: ${missing}. cmake --preset macos-x64 assembles fakes of both at those "
    "places (see jni/framelayer/mac-cross/README.md).")
endif()
# The deliverable compiles with no warning here; keep it so.
if(NOT in_try_compile)
  set(CMAKE_COMPILE_WARNING_AS_ERROR ON)
endif()
