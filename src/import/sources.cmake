target_sources(serialkiv_objects PRIVATE ${CMAKE_CURRENT_LIST_DIR}/import_advanced_settings.cpp)
