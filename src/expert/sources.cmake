target_sources(serialkiv_objects PRIVATE ${CMAKE_CURRENT_LIST_DIR}/serial_resource_expert.cpp)
