# The shipped module (preset release): optimised, only the code it uses, no
# build folder or time stamp in its bytes, and its debug information in
# serialkiv.pdb beside it.
set(CMAKE_C_FLAGS_RELEASE "-O2 -g -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -g -DNDEBUG")
# Paths in the debug information and in any file name text are taken
# relative to the source and build folders, whichever matches last: two
# checkouts built in different folders give the same bytes.
add_compile_options(-ffunction-sections
                    -ffile-prefix-map=${CMAKE_SOURCE_DIR}=.
                    -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
add_link_options(-Wl,--gc-sections -Wl,--no-insert-timestamp)
# Two parts of the C++ runtime that the module cannot use are left out by
# modulert/runtime_substitutes.cpp, which says why.

# --- Binary scan: the stack protector, the no-SEH flag, the load
# configuration and read-only resources (cmake/ImageHardening.cmake), for
# the module as for the packaged tools. sk_release_image applies them.
include(${CMAKE_CURRENT_LIST_DIR}/ImageHardening.cmake)
# --- end of the binary scan's block

# --- The module's own start-up and exception support (modulert/) --------
# Without the compiler's start and end objects, whose start-up looks for a
# shared unwinder library in the host process and hands the module's
# unwind tables to it, and registers them otherwise: the module's unwind
# tables are found by modulert/frame_lookup.cpp and nothing is registered.
# The C runtime's own DLL start-up object stays.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} --target=${CMAKE_CXX_COMPILER_TARGET} -print-file-name=dllcrt2.o
                OUTPUT_VARIABLE sk_dll_startup_object OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT IS_ABSOLUTE "${sk_dll_startup_object}" OR NOT EXISTS "${sk_dll_startup_object}")
  message(FATAL_ERROR "the compiler names no DLL start-up object (dllcrt2.o): ${sk_dll_startup_object}")
endif()
add_link_options(-nostartfiles ${sk_dll_startup_object})
# ---------------------------------------------------------------------------

# The debug information that the debuggers of Windows read: CodeView in the
# objects, which clang writes and GCC cannot, and a PDB made by lld, found
# through the DLL's CodeView debug directory (cmake/toolchain-i686-mingw32-clang.cmake).
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "the shipped module is built by clang and lld (preset release), not ${CMAKE_CXX_COMPILER_ID}")
endif()
# clang takes the highest GCC of the target, and of two of the same version
# the win32 thread model's: the module's runtime must be that one.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} --target=${CMAKE_CXX_COMPILER_TARGET} -print-file-name=libstdc++.a
                OUTPUT_VARIABLE sk_module_libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT sk_module_libstdcxx MATCHES "/i686-w64-mingw32/[0-9]+-win32/libstdc\\+\\+\\.a$")
  message(FATAL_ERROR "${CMAKE_CXX_COMPILER} takes the C++ runtime ${sk_module_libstdcxx}, not that of the "
                      "win32 thread model (g++-mingw-w64-i686-win32)")
endif()
add_compile_options(-gcodeview -gno-codeview-command-line -fdebug-compilation-dir=.)
# The DLL names its PDB without a folder, and the PDB's identity is a hash
# of its contents: the same bytes from every build of one commit. The
# linker's own record in the PDB takes the build folder as "." and the
# objects by their paths within it.
add_link_options(-Wl,--pdb= -Wl,--Xlink=-pdbaltpath:%_PDB% -Wl,--Xlink=-pdbsourcepath:.)
# Control Flow Guard: every indirect call of the module's code checks its
# target, and the image lists the functions that may be called so. The
# runtime of this toolchain has no load configuration to hold the tables:
# pehardening/load_config.c carries them where SK_CONTROL_FLOW_GUARD is set.
add_compile_options(-mguard=cf)
add_link_options(-mguard=cf)

# The DLL without symbols, its debug information in <name>.pdb beside it,
# and the linker map, which tells what takes the space. The link runs in the
# build folder; the map and the export list are named relative to it, so that
# the link line that the PDB records holds no folder.
function(sk_release_image target def_file)
  get_filename_component(def_name ${def_file} NAME)
  configure_file(${def_file} ${CMAKE_BINARY_DIR}/${def_name} COPYONLY)
  set_source_files_properties(${def_file} PROPERTIES HEADER_FILE_ONLY ON)
  target_link_options(${target} PRIVATE ${def_name} -s -Wl,-Map=${target}.map)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_BINARY_DIR}/${def_name})
  sk_harden_image(${target})
  target_compile_definitions(sk_pe_hardening PRIVATE SK_CONTROL_FLOW_GUARD)
endfunction()
