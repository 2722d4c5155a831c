target_sources(serialkiv_objects PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/serial_resource_expert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/apply_port_changes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/port_resource_name.cpp)
