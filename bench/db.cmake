add_executable(bench_db ${CMAKE_CURRENT_LIST_DIR}/bench_db.cpp)
target_link_libraries(bench_db PRIVATE quarnel_options quarnel_db quarnel_session benchmark::benchmark)
