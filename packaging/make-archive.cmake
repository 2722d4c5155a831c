# Runs in CPack once the staged files are signed and listed: writes
# <package name>.zip from them with write_archive.py, and beside it
# <package name>-symbols.zip with the module's PDB. Every entry carries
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
# The symbols archive: the module's PDB under a top folder of its own.
set(symbols_name "${CPACK_PACKAGE_FILE_NAME}-symbols")
set(symbols_staged "${CPACK_TOPLEVEL_DIRECTORY}/${symbols_name}")
set(symbols "${CPACK_TOPLEVEL_DIRECTORY}/${symbols_name}.zip")
file(REMOVE_RECURSE "${symbols_staged}")
file(COPY "${CPACK_SK_SYMBOLS}" DESTINATION "${symbols_staged}")
execute_process(
  COMMAND "${CPACK_SK_PYTHON}" "${CPACK_SK_PACKAGING_DIR}/write_archive.py" "${symbols_staged}"
          "${symbols_name}" "${symbols}" --time ${epoch}
  RESULT_VARIABLE written)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "writing ${symbols} failed")
endif()
set(CPACK_EXTERNAL_BUILT_PACKAGES "${archive}" "${symbols}")
