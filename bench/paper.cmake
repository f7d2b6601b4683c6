add_executable(bench_paper ${CMAKE_CURRENT_LIST_DIR}/bench_paper.cpp)
target_link_libraries(bench_paper PRIVATE quarnel_options quarnel_session quarnel_admin_ops benchmark::benchmark)
