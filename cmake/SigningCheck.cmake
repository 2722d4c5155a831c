# What signing needs, checked alike when a release build is configured and
# when the package step signs: a certificate and its key, both files that
# exist, and osslsigncode. Stops with a message naming what is missing.
#
# `certName` and `keyName` name the two in the messages; empty, the
# messages speak of signing. The variable `toolVariable` names
# osslsigncode: looked up when it is empty, and set for the caller.
function(sk_check_signing toolVariable cert certName key keyName)
  foreach(which cert key)
    set(file "${${which}}")
    set(name "${${which}Name}")
    if(file STREQUAL "")
      if(name)
        message(FATAL_ERROR "${name} is not set: signing needs both a certificate and its key")
      endif()
      message(FATAL_ERROR "signing needs both a certificate and its key")
    elseif(NOT EXISTS "${file}")
      if(NOT name)
        set(name signing)
      endif()
      message(FATAL_ERROR "${name}: ${file} does not exist")
    endif()
  endforeach()
  if(NOT ${toolVariable})
    unset(osslsigncode_found)  # a caller's variable of that name would stop the search
    find_program(osslsigncode_found osslsigncode NO_CACHE)
    if(NOT osslsigncode_found)
      message(FATAL_ERROR "signing needs osslsigncode: install it (tools/setup.sh)")
    endif()
    set(${toolVariable} "${osslsigncode_found}" PARENT_SCOPE)
  endif()
endfunction()
