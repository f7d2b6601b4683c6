# PostgreSQL: the tests that only a server shows.
add_executable(test_pg
  ${CMAKE_CURRENT_LIST_DIR}/platform/db/PgEngineTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/db/PgTlsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/admin/admin_pg_test.cpp
)
# libpq itself too: the TLS test shows what a relay gets from a client that lets itself be talked down.
pkg_check_modules(TEST_LIBPQ REQUIRED IMPORTED_TARGET libpq)
target_link_libraries(test_pg PRIVATE quarnel_options quarnel_test_support PkgConfig::TEST_LIBPQ GTest::gtest_main)
target_compile_definitions(test_pg PRIVATE QUARNEL_ADMIN_BIN="$<TARGET_FILE:quarnel-admin>")
add_dependencies(test_pg quarnel-admin)
gtest_discover_tests(test_pg DISCOVERY_TIMEOUT 60)
