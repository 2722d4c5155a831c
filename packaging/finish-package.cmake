# Runs in CPack on the staged files, before they are archived: signs the
# module and the tools with Authenticode when credentials are given
# (sign-package.cmake), then gives every text file CRLF line ends and writes
# the SBOM, BUILDINFO.txt and SHA256SUMS (package_records.py).
set(staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
if(NOT IS_DIRECTORY "${staged}")
  message(FATAL_ERROR "no staged files at ${staged}")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/sign-package.cmake")
sk_sign_staged("${staged}")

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
