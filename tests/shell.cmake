add_executable(test_shell shell/shell_test.cpp)
target_link_libraries(test_shell PRIVATE quarnel_shell quarnel_test_support GTest::gtest_main)
gtest_discover_tests(test_shell DISCOVERY_TIMEOUT 60)
