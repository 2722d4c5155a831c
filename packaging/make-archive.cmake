# Runs in CPack once the staged files are signed and listed: writes
# <package name>.zip from them with write_archive.py, and beside it
# <package name>-symbols.zip with the module's PDB. Every entry carries
# the time of the commit that was built (source-state.cmake), or the
# earliest time a zip entry can hold when that is earlier.
include("${CMAKE_CURRENT_LIST_DIR}/source-state.cmake")
sk_source_epoch(epoch)

# Writes <CPACK_TOPLEVEL_DIRECTORY>/<top>.zip of the files of `staged`
# under the one top folder `top`.
function(sk_write_archive staged top)
  set(archive "${CPACK_TOPLEVEL_DIRECTORY}/${top}.zip")
  execute_process(
    COMMAND "${CPACK_SK_PYTHON}" "${CPACK_SK_PACKAGING_DIR}/write_archive.py" "${staged}" "${top}" "${archive}"
            --time ${epoch}
    RESULT_VARIABLE written)
  if(NOT written EQUAL 0)
    message(FATAL_ERROR "writing ${archive} failed")
  endif()
  set(CPACK_EXTERNAL_BUILT_PACKAGES ${CPACK_EXTERNAL_BUILT_PACKAGES} "${archive}" PARENT_SCOPE)
endfunction()

set(CPACK_EXTERNAL_BUILT_PACKAGES "")
sk_write_archive("${CPACK_TEMPORARY_DIRECTORY}" "${CPACK_PACKAGE_FILE_NAME}")
# The symbols archive: the module's PDB alone.
set(symbols "${CPACK_PACKAGE_FILE_NAME}-symbols")
file(REMOVE_RECURSE "${CPACK_TOPLEVEL_DIRECTORY}/${symbols}")
file(COPY "${CPACK_SK_SYMBOLS}" DESTINATION "${CPACK_TOPLEVEL_DIRECTORY}/${symbols}")
sk_write_archive("${CPACK_TOPLEVEL_DIRECTORY}/${symbols}" "${symbols}")
