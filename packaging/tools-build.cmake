# Settings of the tools build inside the release build (included after
# project() there): its binaries carry no time stamp and no build folder,
# so that the packaged tools are the same bytes from every build of one
# commit, and each leaves its linker map in maps/, from which the notices
# of the package are made.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
add_link_options(-Wl,--no-insert-timestamp "-Wl,-Map=${CMAKE_BINARY_DIR}/maps/$<TARGET_PROPERTY:NAME>.map")
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/maps)
