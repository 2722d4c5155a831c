target_sources(serialkiv_objects PRIVATE ${CMAKE_CURRENT_LIST_DIR}/driver_channel.cpp)
