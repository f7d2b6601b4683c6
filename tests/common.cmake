add_executable(test_common
  common/cipher_test.cpp
  common/grade_test.cpp
  common/settings_test.cpp
  common/progress_test.cpp)
target_link_libraries(test_common PRIVATE quarnel_common quarnel_test_support GTest::gtest_main)
gtest_discover_tests(test_common DISCOVERY_TIMEOUT 60)
