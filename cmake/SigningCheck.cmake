# What signing needs, checked alike when a release build is configured and
# when the package step signs: a PKCS#12 file, or else a certificate and its
# key; each a file that exists; and osslsigncode. Stops with a message
# naming what is missing.
#
# `pkcs12Name`, `certName` and `keyName` name the three in the messages;
# empty, the messages speak of signing. The variable `toolVariable` names
# osslsigncode: looked up when it is empty, and set for the caller.
function(sk_check_signing toolVariable pkcs12 pkcs12Name cert certName key keyName)
  if(NOT pkcs12 STREQUAL "")
    set(needed pkcs12)
    if(NOT cert STREQUAL "" OR NOT key STREQUAL "")
      message(FATAL_ERROR "signing takes a PKCS#12 file or a certificate and its key, not both")
    endif()
  else()
    set(needed cert key)
  endif()
  foreach(which IN LISTS needed)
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
