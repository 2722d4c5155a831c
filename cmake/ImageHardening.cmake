# What a vendor's binary scan asks of each shipped Windows image, for the
# module (cmake/ReleaseModule.cmake) and the packaged tools
# (packaging/tools-build.cmake); tests/release/binary_scan.py holds the
# images to it and docs/security.md says what each rule means.
#
# Every function with a local array or an address-taken local checks a
# guard before it returns (the compiler's strong stack protector); the
# guard and its failure path are linked in from pehardening/, not the
# toolchain's libssp, which would import a random source and write to
# standard error. The image registers no structured exception handler (C++
# exceptions unwind with DWARF tables), and its header says so (--no-seh).
add_compile_options(-fstack-protector-strong)
add_link_options(-Wl,--no-seh)

# Links the protector's runtime and the load configuration directory, whose
# security cookie is that guard, into `target`.
function(sk_harden_image target)
  if(NOT TARGET sk_pe_hardening)
    set(sources ${PROJECT_SOURCE_DIR}/pehardening)
    add_library(sk_pe_hardening OBJECT ${sources}/stack_guard.c ${sources}/load_config.c)
    # The failure path runs on a smashed stack and must not check it again.
    target_compile_options(sk_pe_hardening PRIVATE -fno-stack-protector)
    target_link_libraries(sk_pe_hardening PRIVATE sk_strict)
  endif()
  target_link_libraries(${target} PRIVATE sk_pe_hardening)
  # Nothing refers to the load configuration but the loader.
  target_link_options(${target} PRIVATE -Wl,--undefined=__load_config_used)
endfunction()

# What the GNU tools leave out of an image (pehardening/finish_image.py):
# the load configuration's entry in its header, read-only resources. The
# command takes pairs of an image and its linker map, and runs after the
# last tool that rewrites the images.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(SK_FINISH_IMAGE ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/../pehardening/finish_image.py)
