# Runs in CPack on the staged files, before they are archived: signs
# serialkiv.dll with Authenticode when a certificate and key were given at
# configure time (CPACK_SK_SIGNING_CERT, CPACK_SK_SIGNING_KEY) or are named
# now by SERIALKIV_SIGNING_CERT and SERIALKIV_SIGNING_KEY, then gives every
# text file CRLF line ends and writes the SBOM, BUILDINFO.txt and SHA256SUMS
# (package_records.py). osslsigncode is the one the configure found
# (CPACK_SK_OSSLSIGNCODE), or looked up now.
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

include("${CMAKE_CURRENT_LIST_DIR}/source-state.cmake")
sk_source_epoch(epoch)
sk_source_commit(commit)
set(builds "")
foreach(binary IN LISTS CPACK_SK_BINARIES)
  string(REPLACE "|" ";" binary "${binary}")
  list(APPEND builds --build ${binary})
endforeach()
execute_process(
  COMMAND "${CPACK_SK_PYTHON}" "${CPACK_SK_PACKAGING_DIR}/package_records.py" "${staged}"
          --name "${CPACK_PACKAGE_FILE_NAME}" --version "${CPACK_PACKAGE_VERSION}" --epoch ${epoch}
          --commit "${commit}" --record "${CPACK_SK_LIBRARIES_RECORD}" --source "${CPACK_SK_SOURCE_DIR}" ${builds}
          --supplier "${CPACK_SK_SUPPLIER}" --copyright "${CPACK_SK_COPYRIGHT}" --download "${CPACK_SK_DOWNLOAD_LOCATION}"
  RESULT_VARIABLE recorded)
if(NOT recorded EQUAL 0)
  message(FATAL_ERROR "the records of the staged files could not be written")
endif()
