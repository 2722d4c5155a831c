# Warnings are errors in both builds; the native build also runs under the
# address and undefined-behaviour sanitizers.
add_library(sk_strict INTERFACE)
target_compile_options(sk_strict INTERFACE -Wall -Wextra -Werror -Wshadow -Wcast-function-type)

option(SK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(SK_SANITIZE)
  set(sk_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${sk_sanitizers})
  add_link_options(${sk_sanitizers})
endif()

# The fuzz build (clang): every object carries libFuzzer's coverage
# instrumentation; only the fuzz programs link the fuzzer itself.
option(SK_FUZZ "Build the fuzz targets under fuzz/ instead of the tests (clang, with SK_SANITIZE)" OFF)
if(SK_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

option(SK_SANITIZE_THREAD "Build with ThreadSanitizer" OFF)
if(SK_SANITIZE_THREAD)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(WIN32)
  # No C++ runtime, libgcc or thread library beside the binaries: only the
  # system's DLLs and cwzutils.dll are imported.
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()

# A Windows DLL whose exports are the undecorated names of `def_file`.
function(sk_windows_dll target def_file)
  target_sources(${target} PRIVATE ${def_file})
  target_link_options(${target} PRIVATE -Wl,--kill-at)
endfunction()

# The version resource of a Windows program or DLL: the project version,
# the copyright line of LICENSE and `description`.
function(sk_version_resource target description)
  if(NOT WIN32)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(SK_RC_TYPE VFT_APP)
    set(suffix .exe)
  else()
    set(SK_RC_TYPE VFT_DLL)
    set(suffix .dll)
  endif()
  get_target_property(SK_RC_NAME ${target} OUTPUT_NAME)
  if(NOT SK_RC_NAME)
    set(SK_RC_NAME ${target})
  endif()
  set(SK_RC_FILE ${SK_RC_NAME}${suffix})
  set(SK_RC_DESCRIPTION "${description}")
  file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE SK_RC_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
  string(REPLACE "." ", " SK_RC_NUMBERS "${SK_VERSION_NUMBERS}")
  # A pre-release says so in its flags too, for the tools that read them.
  if(SK_VERSION_NAME STREQUAL SK_VERSION_NUMBERS)
    set(SK_RC_FLAGS 0)
  else()
    set(SK_RC_FLAGS VS_FF_PRERELEASE)
  endif()
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
