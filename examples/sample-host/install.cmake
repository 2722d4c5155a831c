# The sample host in the package: its sources and its build note, beside the
# public headers that it is built against.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/README.md ${CMAKE_CURRENT_LIST_DIR}/sample_host.c
              ${CMAKE_CURRENT_LIST_DIR}/tiny_store.c ${CMAKE_CURRENT_LIST_DIR}/tiny_store.h
              ${CMAKE_CURRENT_LIST_DIR}/kernel32_imports.h ${CMAKE_CURRENT_LIST_DIR}/msvc_entry.c
        DESTINATION examples/sample-host)
