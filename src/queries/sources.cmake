target_sources(serialkiv_objects PRIVATE ${CMAKE_CURRENT_LIST_DIR}/port_queries.cpp)
