target_sources(serialkiv_objects PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/detect_boards.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reconcile_board_objects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/board_identity_matcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/publish_port_objects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/publish_board_objects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widen_text.cpp)
