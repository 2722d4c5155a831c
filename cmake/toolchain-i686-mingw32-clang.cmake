# The shipped module, built by clang and lld 19 for MinGW-w64: they write
# the CodeView debug information and the PDB that the debuggers of Windows
# read. The C++ runtime stays GCC's of the win32 thread model (libstdc++
# and libgcc of /usr/lib/gcc/i686-w64-mingw32/12-win32, linked in
# statically), which brings no thread library and none of its kernel
# imports into the module: the module starts no thread and takes no
# std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER clang-19)
set(CMAKE_C_COMPILER_TARGET i686-w64-mingw32)
set(CMAKE_CXX_COMPILER clang++-19)
set(CMAKE_CXX_COMPILER_TARGET i686-w64-mingw32)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -fuse-ld=lld)
include(${CMAKE_CURRENT_LIST_DIR}/mingw32-target.cmake)
