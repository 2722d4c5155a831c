# The well-kept libraries of the tools and tests (never of the module):
# nlohmann-json (`sk_json`), CLI11 (`sk_cli11`) and {fmt} (`sk_fmt`). The
# cross compiler must not see the build machine's /usr/include, so there
# each library gets an include folder of its own that holds only a link to
# the library's folder; the three are header-only there.

function(sk_cross_headers target folder package)
  if(NOT EXISTS /usr/include/${folder})
    message(FATAL_ERROR "/usr/include/${folder} is missing: install ${package} (tools/setup.sh)")
  endif()
  set(include ${CMAKE_BINARY_DIR}/headers-${folder})
  file(MAKE_DIRECTORY ${include})
  file(CREATE_LINK /usr/include/${folder} ${include}/${folder} SYMBOLIC)
  target_include_directories(${target} SYSTEM INTERFACE ${include})
endfunction()

add_library(sk_json INTERFACE)
add_library(sk_cli11 INTERFACE)
add_library(sk_fmt INTERFACE)
if(CMAKE_CROSSCOMPILING)
  sk_cross_headers(sk_json nlohmann nlohmann-json3-dev)
  sk_cross_headers(sk_cli11 CLI libcli11-dev)
  sk_cross_headers(sk_fmt fmt libfmt-dev)
  target_compile_definitions(sk_fmt INTERFACE FMT_HEADER_ONLY)
else()
  find_package(nlohmann_json 3.10 REQUIRED)
  find_package(CLI11 2.1 REQUIRED)
  find_package(fmt 9 REQUIRED)
  target_link_libraries(sk_json INTERFACE nlohmann_json::nlohmann_json)
  target_link_libraries(sk_cli11 INTERFACE CLI11::CLI11)
  target_link_libraries(sk_fmt INTERFACE fmt::fmt)
endif()
