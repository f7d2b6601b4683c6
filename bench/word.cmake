# Word-processor grading speed against a private headless office (uses the Writer test support).
add_executable(bench_word bench_word.cpp)
target_link_libraries(bench_word PRIVATE quarnel_grading quarnel_writer_testsupport benchmark::benchmark)
