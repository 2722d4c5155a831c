# What the package says of the sources it was built from, the same in
# finish-package.cmake and make-archive.cmake:
#   sk_source_epoch(VAR): SOURCE_DATE_EPOCH when the environment sets it,
#     else the committer time of the source folder's last commit when that
#     folder is a git checkout of its own, else 0;
#   sk_source_commit(VAR): SERIALKIV_SOURCE_COMMIT when the environment sets
#     it, else the commit of that checkout, marked when files differ from
#     it, else "unknown (not a git checkout)".
# A copy of the sources that is no checkout (as the reproducibility check
# builds) is given both by its environment.
function(sk_own_checkout var)
  set(${var} FALSE PARENT_SCOPE)
  if(NOT CPACK_SK_GIT)
    return()
  endif()
  execute_process(COMMAND "${CPACK_SK_GIT}" -C "${CPACK_SK_SOURCE_DIR}" rev-parse --show-toplevel
                  RESULT_VARIABLE in_git OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT in_git EQUAL 0 OR NOT IS_DIRECTORY "${top}")
    return()
  endif()
  file(REAL_PATH "${CPACK_SK_SOURCE_DIR}" source)
  file(REAL_PATH "${top}" top)
  if(top STREQUAL source)
    set(${var} TRUE PARENT_SCOPE)
  endif()
endfunction()

function(sk_source_epoch var)
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
  sk_own_checkout(own)
  if(epoch STREQUAL "" AND own)
    execute_process(COMMAND "${CPACK_SK_GIT}" -C "${CPACK_SK_SOURCE_DIR}" log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(epoch STREQUAL "")
    set(epoch 0)
  elseif(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is \"${epoch}\", not a number of seconds")
  endif()
  set(${var} ${epoch} PARENT_SCOPE)
endfunction()

function(sk_source_commit var)
  set(commit "$ENV{SERIALKIV_SOURCE_COMMIT}")
  sk_own_checkout(own)
  if(commit STREQUAL "" AND own)
    execute_process(COMMAND "${CPACK_SK_GIT}" -C "${CPACK_SK_SOURCE_DIR}" rev-parse HEAD
                    OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND "${CPACK_SK_GIT}" -C "${CPACK_SK_SOURCE_DIR}" status --porcelain
                    OUTPUT_VARIABLE changes ERROR_QUIET)
    if(NOT changes STREQUAL "")
      string(APPEND commit " with uncommitted changes")
    endif()
  endif()
  if(commit STREQUAL "")
    set(commit "unknown (not a git checkout)")
  endif()
  set(${var} "${commit}" PARENT_SCOPE)
endfunction()
