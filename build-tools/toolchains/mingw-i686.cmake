# 32-bit Windows: the deliverable DLLs. No 32-bit program runs on our
# machines: this target is proven by structure only.
set(MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
