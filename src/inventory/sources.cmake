target_sources(serialkiv_objects PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/decimal_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/inventory_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/port_enumeration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/board_display_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/board_unique_id_index.cpp
  ${CMAKE_CURRENT_LIST_DIR}/board_object_index.cpp)
