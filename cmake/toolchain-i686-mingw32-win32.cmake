# The shipped module: the win32 thread model of MinGW-w64, whose C++ runtime
# brings no thread library and none of its kernel imports into the module.
# The module starts no thread and takes no std::mutex.
set(SK_MINGW_THREAD_MODEL win32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-i686-mingw32.cmake)
