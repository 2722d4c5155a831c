target_sources(serialkiv_objects PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/dllmain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/component_descriptor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/component_exports.cpp)
