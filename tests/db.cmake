# Database layer: one suite, run on every backend the fixture lists.
add_executable(test_db
  ${CMAKE_CURRENT_LIST_DIR}/platform/db/DbTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/db/ValueTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/db/ConnectionTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/db/DatasetTest.cpp
)
# The server backend runs on the support library's private test server.
target_link_libraries(test_db PRIVATE quarnel_options quarnel_db quarnel_test_support GTest::gtest_main)
gtest_discover_tests(test_db DISCOVERY_TIMEOUT 60)
