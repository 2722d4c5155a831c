# Runs in CPack on the staged files, before they are archived: signs
# serialkiv.dll with Authenticode when a certificate and key were given at
# configure time (CPACK_SK_SIGNING_CERT, CPACK_SK_SIGNING_KEY) or are named
# now by SERIALKIV_SIGNING_CERT and SERIALKIV_SIGNING_KEY, then writes
# SHA256SUMS of every staged file. osslsigncode is the one the configure
# found (CPACK_SK_OSSLSIGNCODE), or looked up now.
set(staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
if(NOT IS_DIRECTORY "${staged}")
  message(FATAL_ERROR "no staged files at ${staged}")
endif()

set(cert "${CPACK_SK_SIGNING_CERT}")
set(key "${CPACK_SK_SIGNING_KEY}")
if(NOT cert AND NOT key)
  set(cert "$ENV{SERIALKIV_SIGNING_CERT}")
  set(key "$ENV{SERIALKIV_SIGNING_KEY}")
endif()
if(cert OR key)
  include("${CMAKE_CURRENT_LIST_DIR}/../cmake/SigningCheck.cmake")
  set(osslsigncode "${CPACK_SK_OSSLSIGNCODE}")
  sk_check_signing(osslsigncode "${cert}" "" "${key}" "")
  set(dll "${staged}/serialkiv.dll")
  execute_process(
    COMMAND ${osslsigncode} sign -certs "${cert}" -key "${key}" -h sha256 -n serialkiv
            -in "${dll}" -out "${dll}.signed"
    RESULT_VARIABLE signed OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT signed EQUAL 0)
    file(REMOVE "${dll}.signed")
    message(FATAL_ERROR "signing serialkiv.dll with ${cert} failed:\n${output}")
  endif()
  file(RENAME "${dll}.signed" "${dll}")
  message(STATUS "serialkiv.dll signed with ${cert}")
endif()

file(GLOB_RECURSE files RELATIVE "${staged}" "${staged}/*")
list(REMOVE_ITEM files SHA256SUMS)
list(SORT files)
set(sums "")
foreach(file IN LISTS files)
  file(SHA256 "${staged}/${file}" sum)
  string(APPEND sums "${sum}  ${file}\n")
endforeach()
file(WRITE "${staged}/SHA256SUMS" "${sums}")
