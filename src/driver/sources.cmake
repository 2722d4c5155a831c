target_sources(serialkiv_objects PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/driver_channel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/driver_requests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/attribute_table.cpp)
