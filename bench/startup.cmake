# Start-up of the exam client: launch to the login window shown.
add_executable(bench_startup ${CMAKE_CURRENT_LIST_DIR}/bench_startup.cpp)
target_link_libraries(bench_startup PRIVATE quarnel_gui quarnel_test_support Qt6::Test benchmark::benchmark)
