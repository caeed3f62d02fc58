# 32-bit Windows: the deliverable DLLs, and the test programs that 32-bit
# Wine runs in the emulated x86 guest (this machine runs no 32-bit code).
set(MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../runners/windows-x86.sh)
