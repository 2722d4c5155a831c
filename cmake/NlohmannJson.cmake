# nlohmann-json for the tools and tests (never for the module). The cross
# compiler must not see the build machine's /usr/include, so its include
# folder holds only a link to the library's own folder.
add_library(sk_json INTERFACE)
target_include_directories(sk_json INTERFACE ${PROJECT_SOURCE_DIR}/jsontext)
if(CMAKE_CROSSCOMPILING)
  set(sk_json_include ${CMAKE_BINARY_DIR}/json-include)
  if(NOT EXISTS /usr/include/nlohmann/json.hpp)
    message(FATAL_ERROR "nlohmann-json is missing: install nlohmann-json3-dev (tools/setup.sh)")
  endif()
  file(MAKE_DIRECTORY ${sk_json_include})
  file(CREATE_LINK /usr/include/nlohmann ${sk_json_include}/nlohmann SYMBOLIC)
  target_include_directories(sk_json SYSTEM INTERFACE ${sk_json_include})
else()
  find_package(nlohmann_json 3.10 REQUIRED)
  target_link_libraries(sk_json INTERFACE nlohmann_json::nlohmann_json)
endif()
