# What both mingw-w64 targets share; MINGW_TRIPLET names the toolchain.
set(CMAKE_SYSTEM_NAME Windows)
# The posix thread model gives the C++ standard library its threads and
# mutexes (the test programs use std::thread); everything links statically,
# so no winpthread DLL follows the binaries. The deliverable DLLs use no C++
# runtime and link nothing of winpthread, so the thread model reaches none of
# their bytes (build-tools/cmake/windows-deliverable.cmake; pe-check proves it).
set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Import libraries made from a .def (jawt's, for the DLL that imports it).
set(LULLWATCH_DLLTOOL ${MINGW_TRIPLET}-dlltool)
