# Runs in CPack once the staged files are signed and listed: writes
# <package name>.zip from them with write_archive.py. Every entry carries
# the time of the commit that was built (source-state.cmake), or the
# earliest time a zip entry can hold when that is earlier.
set(staged "${CPACK_TEMPORARY_DIRECTORY}")
set(archive "${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.zip")

include("${CMAKE_CURRENT_LIST_DIR}/source-state.cmake")
sk_source_epoch(epoch)

execute_process(
  COMMAND "${CPACK_SK_PYTHON}" "${CPACK_SK_PACKAGING_DIR}/write_archive.py" "${staged}"
          "${CPACK_PACKAGE_FILE_NAME}" "${archive}" --time ${epoch}
  RESULT_VARIABLE written)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "writing ${archive} failed")
endif()
set(CPACK_EXTERNAL_BUILT_PACKAGES "${archive}")
