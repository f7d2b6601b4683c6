add_executable(test_progress_window forms/progress_window_test.cpp)
target_link_libraries(test_progress_window PRIVATE quarnel_session_ui Qt6::Test GTest::gtest)
gtest_discover_tests(test_progress_window DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
