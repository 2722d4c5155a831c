# The shipped module (preset release): optimised, only the code it uses, no
# build folder or time stamp in its bytes, and its debug information moved
# into serialkiv.dll.debug beside it.
set(CMAKE_C_FLAGS_RELEASE "-O2 -g -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -g -DNDEBUG")
# Paths in the debug information and in any file name text are taken
# relative to the source and build folders, whichever matches last: two
# checkouts built in different folders give the same bytes.
add_compile_options(-ffunction-sections
                    -ffile-prefix-map=${CMAKE_SOURCE_DIR}=.
                    -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
add_link_options(-Wl,--gc-sections -Wl,--no-insert-timestamp)
# The runtime's default terminate handler names the exception's type on
# standard error, which a host process does not show, and brings the
# demangler with it. In the module it ends the process at once instead; no
# exception leaves an entry point, so this runs only on a broken invariant.
add_link_options(-Wl,--defsym=__ZN9__gnu_cxx27__verbose_terminate_handlerEv=_abort)
# A list that would outgrow the largest length fails as an array too long to
# allocate does: both are a failure to get memory, and the entry points'
# barriers give them the same status. The runtime's own length error would
# bring its text-carrying exception classes and both string types (80 KB).
add_link_options(-Wl,--defsym=__ZSt20__throw_length_errorPKc=___cxa_throw_bad_array_new_length)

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
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=dllcrt2.o
                OUTPUT_VARIABLE sk_dll_startup_object OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT IS_ABSOLUTE "${sk_dll_startup_object}" OR NOT EXISTS "${sk_dll_startup_object}")
  message(FATAL_ERROR "the compiler names no DLL start-up object (dllcrt2.o): ${sk_dll_startup_object}")
endif()
add_link_options(-nostartfiles ${sk_dll_startup_object})
# ---------------------------------------------------------------------------

# Splits the debug information of a built DLL into <name>.debug beside it
# and leaves a .gnu_debuglink section in the DLL through which debuggers
# find it. objcopy stamps the PE header with the time unless
# SOURCE_DATE_EPOCH says otherwise: 0, as the linker leaves it.
# The linker map beside it tells what takes the space, and where the load
# configuration is, which the last step enters in the image's header.
function(sk_release_image target)
  target_link_options(${target} PRIVATE -Wl,-Map=${CMAKE_BINARY_DIR}/${target}.map)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
            ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE_NAME:${target}> $<TARGET_FILE_NAME:${target}>.debug
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
            ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug
            $<TARGET_FILE_NAME:${target}>
    COMMAND ${SK_FINISH_IMAGE} $<TARGET_FILE_NAME:${target}> ${CMAKE_BINARY_DIR}/${target}.map
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    COMMENT "Debug information of ${target} into $<TARGET_FILE_NAME:${target}>.debug"
    VERBATIM)
  sk_harden_image(${target})
endfunction()
