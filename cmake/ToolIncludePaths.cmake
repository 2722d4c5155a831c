# The tools (the reference host, the store, the simulated driver, the
# benchmarks, the samples, and the tests' own programs and helpers) build on
# the module's public headers and their own code only: none may have the
# module's source folder on its include path, neither of its own nor through
# a library it links. Checked once every target is known; a target that
# breaks the rule fails the configuration with the path by which it came.

# What the generator expressions of `value` may come to, reduced innermost
# first, every branch kept: `$<COND:x>` and `$<BUILD_INTERFACE:x>` give x
# whatever COND is, `$<IF:c,a,b>` gives a and b, a linked feature
# `$<LINK_LIBRARY:F,a,b>` its libraries, `$<TARGET_PROPERTY:t,P>` the target
# t (whose properties the walk then reads); one without arguments gives
# nothing. Sets `out_var` to the resulting list.
function(sk_reduce_generator_expressions value out_var)
  while(value MATCHES "\\$<([^$<>]*)>")
    set(inner "${CMAKE_MATCH_1}")
    set(reduced "")
    if(inner MATCHES "^([^:]*):(.*)$")
      set(name "${CMAKE_MATCH_1}")
      set(reduced "${CMAKE_MATCH_2}")
      if(name MATCHES "^(IF|LINK_LIBRARY|LINK_GROUP)$" AND reduced MATCHES "^[^,]*,(.*)$")
        string(REPLACE "," ";" reduced "${CMAKE_MATCH_1}")
      elseif(name STREQUAL "TARGET_PROPERTY" AND reduced MATCHES "^([^,]*),")
        set(reduced "${CMAKE_MATCH_1}")
      endif()
    endif()
    string(REPLACE "$<${inner}>" "${reduced}" value "${value}")
  endwhile()
  set(${out_var} "${value}" PARENT_SCOPE)
endfunction()

# Appends to `out` the include folders that `target` compiles with or hands
# on to its users, and walks every target it links or names, at any depth,
# each once.
function(sk_collect_include_paths target chain visited_var out_var)
  set(visited ${${visited_var}})
  set(found ${${out_var}})
  if(target IN_LIST visited)
    return()
  endif()
  list(APPEND visited ${target})
  get_target_property(type ${target} TYPE)
  set(properties INTERFACE_INCLUDE_DIRECTORIES INTERFACE_LINK_LIBRARIES)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    list(APPEND properties INCLUDE_DIRECTORIES LINK_LIBRARIES)
  endif()
  foreach(property IN LISTS properties)
    get_target_property(values ${target} ${property})
    if(NOT values)
      continue()
    endif()
    sk_reduce_generator_expressions("${values}" values)
    foreach(value IN LISTS values)
      if(TARGET "${value}")
        sk_collect_include_paths(${value} "${chain} -> ${value}" visited found)
      elseif(property MATCHES "INCLUDE_DIRECTORIES$" AND NOT value STREQUAL "")
        list(APPEND found "${value}|${chain}")
      endif()
    endforeach()
  endforeach()
  set(${visited_var} ${visited} PARENT_SCOPE)
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()

# Fails the configuration when a target of `TARGETS`, or of a folder of
# `DIRECTORIES` (source folders that were added to the build), compiles
# with `FORBIDDEN` or a folder inside it on its include path.
function(sk_check_tool_include_paths)
  cmake_parse_arguments(PARSE_ARGV 0 C "" "FORBIDDEN" "DIRECTORIES;TARGETS")
  set(targets)
  foreach(directory IN LISTS C_DIRECTORIES)
    get_property(in_directory DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND targets ${in_directory})
  endforeach()
  foreach(target IN LISTS C_TARGETS)
    if(TARGET ${target})
      list(APPEND targets ${target})
    endif()
  endforeach()
  cmake_path(NORMAL_PATH C_FORBIDDEN OUTPUT_VARIABLE forbidden)
  foreach(target IN LISTS targets)
    set(visited)
    set(paths)
    sk_collect_include_paths(${target} ${target} visited paths)
    foreach(entry IN LISTS paths)
      string(REGEX MATCH "^([^|]*)\\|(.*)$" matched "${entry}")
      set(path "${CMAKE_MATCH_1}")
      set(chain "${CMAKE_MATCH_2}")
      cmake_path(NORMAL_PATH path)
      cmake_path(IS_PREFIX forbidden "${path}" NORMALIZE inside)
      if(inside)
        message(FATAL_ERROR "${chain}: a tool compiles with ${path} on its include path; "
                            "tools take only the public headers in include/ and their own code")
      endif()
    endforeach()
  endforeach()
endfunction()
