target_sources(serialkiv_objects PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/operation_diagnostics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/diagnostic_notes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/diagnostics_output.cpp)
