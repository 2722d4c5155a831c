# Settings of the tools build inside the release build (included after
# project() there): its binaries carry no time stamp and no build folder,
# so that the packaged tools are the same bytes from every build of one
# commit, and each leaves its linker map in maps/, from which the notices
# of the package are made.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
add_link_options(-Wl,--no-insert-timestamp "-Wl,-Map=${CMAKE_BINARY_DIR}/maps/$<TARGET_PROPERTY:NAME>.map")
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/maps)

# The packaged tools, and every other program and DLL built here, meet the
# module's binary scan as far as their toolchain allows
# (cmake/ImageHardening.cmake; packaging/CMakeLists.txt finishes the
# packaged tools' images). Their targets exist once the whole project is read.
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/ImageHardening.cmake)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL sk_harden_images_below ${CMAKE_SOURCE_DIR})
function(sk_harden_images_below directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE" OR type STREQUAL "SHARED_LIBRARY")
      sk_harden_image(${target})
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    sk_harden_images_below(${subdirectory})
  endforeach()
endfunction()
