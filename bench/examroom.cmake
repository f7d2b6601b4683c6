# The exam-room load and outage runs against a private PostgreSQL server (the tests' support library
# starts it).
add_executable(bench_examroom ${CMAKE_CURRENT_LIST_DIR}/bench_examroom.cpp)
target_link_libraries(bench_examroom PRIVATE quarnel_options quarnel_test_support quarnel_session
  benchmark::benchmark)
