# Storage throughput: prints figures, is not a test.
add_executable(storage_throughput ${CMAKE_CURRENT_LIST_DIR}/storage_throughput.cpp)
target_link_libraries(storage_throughput PRIVATE storage)
