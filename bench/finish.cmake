# The whole final grading of the demo paper against a private headless office.
if(TARGET quarnel_office_testsupport AND TARGET quarnel-admin)
  add_executable(bench_finish bench_finish.cpp)
  target_link_libraries(bench_finish PRIVATE quarnel_session quarnel_admin_ops quarnel_office_testsupport
    benchmark::benchmark)
  target_compile_definitions(bench_finish PRIVATE QUARNEL_ADMIN_BIN="$<TARGET_FILE:quarnel-admin>"
    QUARNEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_dependencies(bench_finish quarnel-admin)
endif()
