# Cross build of the 32-bit x86 Windows module. The posix thread model of
# MinGW-w64 by default: GoogleTest and the tools need std::mutex, which the
# win32 model lacks. The shipped module is built by clang with the win32
# model's runtime (toolchain-i686-mingw32-clang.cmake).
if(NOT SK_MINGW_THREAD_MODEL)
  set(SK_MINGW_THREAD_MODEL posix)
endif()
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-${SK_MINGW_THREAD_MODEL})
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-${SK_MINGW_THREAD_MODEL})
include(${CMAKE_CURRENT_LIST_DIR}/mingw32-target.cmake)
