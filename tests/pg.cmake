# PostgreSQL: the tests that only a server shows.
add_executable(test_pg
  ${CMAKE_CURRENT_LIST_DIR}/platform/db/PgEngineTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/admin/admin_pg_test.cpp
)
target_link_libraries(test_pg PRIVATE quarnel_options quarnel_test_support GTest::gtest_main)
target_compile_definitions(test_pg PRIVATE QUARNEL_ADMIN_BIN="$<TARGET_FILE:quarnel-admin>")
add_dependencies(test_pg quarnel-admin)
gtest_discover_tests(test_pg DISCOVERY_TIMEOUT 60)
