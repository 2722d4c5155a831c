target_sources(serialkiv_objects PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/store_calls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object_relationships.cpp)
