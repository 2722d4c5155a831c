# Signs the staged binaries with Authenticode (osslsigncode, SHA-256):
# serialkiv.dll and every program and DLL in tools/. The credentials are
# those the release build was configured with (CPACK_SK_SIGNING_PKCS12, or
# CPACK_SK_SIGNING_CERT and CPACK_SK_SIGNING_KEY) or, when it was given
# none, those the environment names now (SERIALKIV_SIGNING_PKCS12, or
# SERIALKIV_SIGNING_CERT and SERIALKIV_SIGNING_KEY); likewise the
# time-stamping server (CPACK_SK_SIGNING_TIMESTAMP_URL,
# SERIALKIV_SIGNING_TIMESTAMP_URL). The password of a PKCS#12 file or an
# encrypted key is read from SERIALKIV_SIGNING_PASSWORD by the shell that
# feeds it to osslsigncode's standard input: it is on no command line and
# in no file or log. osslsigncode is the one the configure found
# (CPACK_SK_OSSLSIGNCODE), or looked up now.
function(sk_sign_staged staged)
  set(pkcs12 "${CPACK_SK_SIGNING_PKCS12}")
  set(cert "${CPACK_SK_SIGNING_CERT}")
  set(key "${CPACK_SK_SIGNING_KEY}")
  if(NOT pkcs12 AND NOT cert AND NOT key)
    set(pkcs12 "$ENV{SERIALKIV_SIGNING_PKCS12}")
    set(cert "$ENV{SERIALKIV_SIGNING_CERT}")
    set(key "$ENV{SERIALKIV_SIGNING_KEY}")
  endif()
  if(NOT pkcs12 AND NOT cert AND NOT key)
    return()
  endif()
  include("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../cmake/SigningCheck.cmake")
  set(osslsigncode "${CPACK_SK_OSSLSIGNCODE}")
  sk_check_signing(osslsigncode "${pkcs12}" "" "${cert}" "" "${key}" "")

  if(pkcs12)
    set(credentials -pkcs12 "${pkcs12}")
    set(named "${pkcs12}")
  else()
    set(credentials -certs "${cert}" -key "${key}")
    set(named "${cert}")
  endif()
  set(timestamp "${CPACK_SK_SIGNING_TIMESTAMP_URL}")
  if(NOT timestamp)
    set(timestamp "$ENV{SERIALKIV_SIGNING_TIMESTAMP_URL}")
  endif()
  set(timestamp_note "")
  if(timestamp)
    list(APPEND credentials -ts "${timestamp}")
    set(timestamp_note ", time-stamped by ${timestamp}")
  endif()
  set(feed "")
  if(DEFINED ENV{SERIALKIV_SIGNING_PASSWORD})
    list(APPEND credentials -readpass /dev/stdin)
    set(feed sh -c [[printf '%s' "$SERIALKIV_SIGNING_PASSWORD" | exec "$@"]] sign-with-password)
  endif()

  file(GLOB tools RELATIVE "${staged}" "${staged}/tools/*.exe" "${staged}/tools/*.dll")
  list(SORT tools)
  foreach(binary serialkiv.dll ${tools})
    set(file "${staged}/${binary}")
    execute_process(
      COMMAND ${feed} ${osslsigncode} sign ${credentials} -h sha256 -n serialkiv -in "${file}" -out "${file}.signed"
      RESULT_VARIABLE signed OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT signed EQUAL 0)
      file(REMOVE "${file}.signed")
      message(FATAL_ERROR "signing ${binary} with ${named} failed:\n${output}")
    endif()
    file(RENAME "${file}.signed" "${file}")
    message(STATUS "${binary} signed with ${named}${timestamp_note}")
  endforeach()
endfunction()
