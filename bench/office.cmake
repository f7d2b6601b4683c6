# Spreadsheet grading speed against a private headless office (uses the office test support).
add_executable(bench_office bench_office.cpp)
target_link_libraries(bench_office PRIVATE quarnel_grading quarnel_office_testsupport benchmark::benchmark)
