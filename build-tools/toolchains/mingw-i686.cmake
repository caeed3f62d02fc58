# 32-bit Windows: the deliverable DLLs.
set(CMAKE_SYSTEM_NAME Windows)
# The posix thread model gives the C++ standard library its threads and
# mutexes (GoogleTest needs them); everything links statically, so no
# winpthread DLL follows the binaries.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(LULLWATCH_OBJDUMP i686-w64-mingw32-objdump)
# No 32-bit program runs on our machines: this target is proven by structure only.
