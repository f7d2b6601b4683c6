# Presentation grading speed against a private headless office (uses the presentation test support).
add_executable(bench_ppt bench_ppt.cpp)
target_link_libraries(bench_ppt PRIVATE quarnel_grading quarnel_impress_testsupport benchmark::benchmark)
