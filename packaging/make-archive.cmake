# Runs in CPack once the staged files are signed and listed: writes
# <package name>.zip from them with write_archive.py. Every entry carries
# the time of the commit that was built: SOURCE_DATE_EPOCH when the
# environment sets it, else the committer time of the source folder's last
# commit when that folder is a git checkout of its own, else the earliest
# time a zip entry can hold.
set(staged "${CPACK_TEMPORARY_DIRECTORY}")
set(archive "${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.zip")

set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(epoch STREQUAL "" AND CPACK_SK_GIT)
  execute_process(COMMAND "${CPACK_SK_GIT}" -C "${CPACK_SK_SOURCE_DIR}" rev-parse --show-toplevel
                  RESULT_VARIABLE in_git OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  file(REAL_PATH "${CPACK_SK_SOURCE_DIR}" source)
  if(in_git EQUAL 0 AND IS_DIRECTORY "${top}")
    file(REAL_PATH "${top}" top)
  endif()
  if(in_git EQUAL 0 AND top STREQUAL source)
    execute_process(COMMAND "${CPACK_SK_GIT}" -C "${CPACK_SK_SOURCE_DIR}" log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
endif()
if(epoch STREQUAL "")
  set(epoch 0)
elseif(NOT epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is \"${epoch}\", not a number of seconds")
endif()

execute_process(
  COMMAND "${CPACK_SK_PYTHON}" "${CPACK_SK_PACKAGING_DIR}/write_archive.py" "${staged}"
          "${CPACK_PACKAGE_FILE_NAME}" "${archive}" --time ${epoch}
  RESULT_VARIABLE written)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "writing ${archive} failed")
endif()
set(CPACK_EXTERNAL_BUILT_PACKAGES "${archive}")
