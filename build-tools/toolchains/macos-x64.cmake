# The macOS deliverable, built here against the stand-in SDK laid out as
# SDKs up to Xcode 12.1 are: JavaNativeFoundation inside JavaVM.framework.
set(MACOS_SDK_LAYOUT javavm)
include(${CMAKE_CURRENT_LIST_DIR}/macos-common.cmake)
