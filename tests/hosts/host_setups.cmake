# The host set-ups of hosts/host_setup.cpp. A program built with
# HOST_SETUPS <filter> gets hosts/host_setup_main.cpp as its main and, in
# the tests of the shipped module, one more test per set-up, which runs the
# tests of <filter> (its fault sweeps) in that set-up.
add_library(sk_host_setup STATIC hosts/host_setup.cpp hosts/host_setup_main.cpp)
target_link_libraries(sk_host_setup PUBLIC sk_test_support GTest::gtest PRIVATE sk_strict)

# The names of kHostSetups there.
set(sk_host_setups unwinder-win32-before unwinder-posix-before unwinder-win32-after unwinder-posix-after
    shared-runtime-host exception-handlers)
set(sk_host_setups_ready FALSE)
if(WIN32 AND SK_MODULE_DLL)
  set(sk_host_setups_ready TRUE)
  # libgcc_s_dw2-1.dll of each thread model of the cross compiler, in a
  # folder of its own, with what it needs; the posix one also serves the
  # host of the shared runtime.
  set(runtimes ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/host-runtimes)
  foreach(model win32 posix)
    execute_process(COMMAND i686-w64-mingw32-g++-${model} -print-file-name=libgcc_s_dw2-1.dll
                    OUTPUT_VARIABLE unwinder_${model} OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT EXISTS "${unwinder_${model}}")
      message(FATAL_ERROR "no libgcc_s_dw2-1.dll of the ${model} thread model: ${unwinder_${model}}")
    endif()
  endforeach()
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                  OUTPUT_VARIABLE shared_cxx_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
  find_file(thread_library libwinpthread-1.dll PATHS /usr/i686-w64-mingw32/lib NO_DEFAULT_PATH REQUIRED)

  # A DLL of the host's, of the shared runtime: the exceptions it throws go
  # through the two DLLs above.
  add_library(throwing_host SHARED hosts/throwing_host.cpp)
  set_property(TARGET throwing_host PROPERTY LINK_OPTIONS -shared-libgcc)
  set_target_properties(throwing_host PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${runtimes}/posix
                                                 RUNTIME_OUTPUT_DIRECTORY ${runtimes}/posix)
  target_link_libraries(throwing_host PRIVATE sk_strict)
  add_custom_command(TARGET throwing_host POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${runtimes}/win32
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${unwinder_win32} ${runtimes}/win32
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${unwinder_posix} ${shared_cxx_runtime} ${thread_library}
            ${runtimes}/posix
    COMMENT "The host's runtime libraries into ${runtimes}")
endif()

function(sk_add_host_setup_tests program filter props)
  if(NOT sk_host_setups_ready)
    return()
  endif()
  add_dependencies(${program} throwing_host)
  foreach(setup ${sk_host_setups})
    add_test(NAME ${program}_in_${setup} COMMAND ${program} --gtest_filter=${filter})
    set_tests_properties(${program}_in_${setup} PROPERTIES ${props})
    set_property(TEST ${program}_in_${setup} APPEND PROPERTY ENVIRONMENT SK_HOST_SETUP=${setup})
    set_property(TEST ${program}_in_${setup} APPEND PROPERTY LABELS host_setups)
  endforeach()
endfunction()
