# The name a build gives its version, decided here alone from CHANGELOG.md:
#
#   sk_version_name(CHANGELOG PROJECT_VERSION NAME_VAR NUMBERS_VAR)
#
# A version is released by its dated heading, `## X.Y.Z - YYYY-MM-DD`; the
# newest one must be project(VERSION), or the configure stops. When the
# file also has a section `## Unreleased` with entries (lines starting
# `- `), the commit holds changes that no release has: the build names
# itself a pre-release of the next minor version, `X.(Y+1).0-dev`, in the
# version resources' texts, the archive's name, INSTALL.txt and
# BUILDINFO.txt, so that no such build passes for X.Y.Z. An `Unreleased`
# heading with nothing under it changes nothing. NUMBERS_VAR gets the
# numeric part (X.Y.Z or X.(Y+1).0) for the resources' FILEVERSION.
#
# Run as a script it prints the name:
#   cmake -DCHANGELOG=CHANGELOG.md -DPROJECT_VERSION=1.1.0 -P cmake/VersionName.cmake
function(sk_version_name changelog project_version name_var numbers_var)
  if(NOT EXISTS "${changelog}")
    message(FATAL_ERROR "${changelog} does not exist: the version is named from it")
  endif()
  file(STRINGS "${changelog}" lines)
  set(released "")
  set(in_unreleased FALSE)
  set(unreleased_entries 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "^## ")
      set(in_unreleased FALSE)
      if(line MATCHES "^## \\[?[Uu]nreleased\\]?[ \t]*$")
        set(in_unreleased TRUE)
      elseif(released STREQUAL "" AND line MATCHES "^## \\[?([0-9]+\\.[0-9]+\\.[0-9]+)\\]? - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]")
        set(released "${CMAKE_MATCH_1}")
      endif()
    elseif(in_unreleased AND line MATCHES "^[-*] ")
      math(EXPR unreleased_entries "${unreleased_entries} + 1")
    endif()
  endforeach()
  if(released STREQUAL "")
    message(FATAL_ERROR "${changelog} has no released version (a heading `## X.Y.Z - YYYY-MM-DD`)")
  endif()
  if(NOT released STREQUAL project_version)
    message(FATAL_ERROR "project(VERSION) is ${project_version}, but the newest release of ${changelog} is "
                        "${released}: a version is released by its dated CHANGELOG heading, both together")
  endif()
  if(unreleased_entries EQUAL 0)
    set(${name_var} "${released}" PARENT_SCOPE)
    set(${numbers_var} "${released}" PARENT_SCOPE)
    return()
  endif()
  string(REGEX MATCH "^([0-9]+)\\.([0-9]+)\\." parts "${released}")
  math(EXPR next_minor "${CMAKE_MATCH_2} + 1")
  set(${name_var} "${CMAKE_MATCH_1}.${next_minor}.0-dev" PARENT_SCOPE)
  set(${numbers_var} "${CMAKE_MATCH_1}.${next_minor}.0" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  sk_version_name("${CHANGELOG}" "${PROJECT_VERSION}" name numbers)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${name}")
endif()
