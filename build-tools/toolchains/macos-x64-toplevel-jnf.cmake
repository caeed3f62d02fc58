# The macOS library against the stand-in SDK laid out as SDKs from Xcode 12.2
# on are: JavaNativeFoundation a framework of its own, no JavaVM.framework.
# A check of the build, not the deliverable: the result stays in the build
# tree.
set(MACOS_SDK_LAYOUT toplevel)
set(LULLWATCH_DIST_DIR "${CMAKE_BINARY_DIR}/dist")
include(${CMAKE_CURRENT_LIST_DIR}/macos-common.cmake)
