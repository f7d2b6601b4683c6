add_executable(test_wingrade grading/wingrade_test.cpp)
target_link_libraries(test_wingrade PRIVATE quarnel_grading quarnel_test_support GTest::gtest_main)
gtest_discover_tests(test_wingrade DISCOVERY_TIMEOUT 60)

# The contract that every grader stands on.
add_executable(test_grading_contract grading/contract_test.cpp)
target_link_libraries(test_grading_contract PRIVATE quarnel_grading GTest::gtest_main)
gtest_discover_tests(test_grading_contract DISCOVERY_TIMEOUT 60)
