# Tests find the serial driver at its fixed path "C:\vy-rt\system\serial.dll"
# inside a prefix of their own in the build tree: a Wine prefix in the
# Windows build, the platform layer's drive folder in the native one. The
# prefix is made once, by the fixture `test_prefix`, before any test runs.
if(CMAKE_CROSSCOMPILING AND WIN32)
  set(SK_TEST_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
                 @ONLY)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)
  set(SK_PREFIX_KIND wine)
else()
  set(SK_TEST_PREFIX ${CMAKE_BINARY_DIR}/prefix)
  set(SK_PREFIX_KIND native)
endif()

# Files placed into the prefix by the fixture: pairs of a source file and a
# path below drive C.
set_property(GLOBAL PROPERTY SK_PREFIX_FILES "")
function(sk_place_in_prefix source_file path_below_drive_c)
  set_property(GLOBAL APPEND PROPERTY SK_PREFIX_FILES "${source_file}" "${path_below_drive_c}")
endfunction()

# The environment of every test.
function(sk_test_environment out)
  if(SK_PREFIX_KIND STREQUAL "native")
    set(${out} "SERIALKIV_PREFIX=${SK_TEST_PREFIX}" PARENT_SCOPE)
  else()
    set(${out} "WINEPREFIX=${SK_TEST_PREFIX}" PARENT_SCOPE)
  endif()
endfunction()

# Called once all folders have registered their files.
function(sk_add_prefix_fixture)
  get_property(files GLOBAL PROPERTY SK_PREFIX_FILES)
  set(emulator "")
  if(SK_PREFIX_KIND STREQUAL "wine")
    set(emulator ${CMAKE_BINARY_DIR}/wine-run.sh)
  endif()
  add_test(NAME test_prefix
           COMMAND ${CMAKE_COMMAND} -E env bash ${PROJECT_SOURCE_DIR}/cmake/prepare-test-prefix.sh
                   ${SK_PREFIX_KIND} ${SK_TEST_PREFIX} "${emulator}" ${files})
  set_tests_properties(test_prefix PROPERTIES FIXTURES_SETUP test_prefix)
endfunction()
