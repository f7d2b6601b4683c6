# The final grading: the session library on real banks and a real working folder.
add_executable(test_finish ${CMAKE_CURRENT_LIST_DIR}/session/finish_test.cpp)
target_include_directories(test_finish PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(test_finish PRIVATE quarnel_session quarnel_test_support GTest::gtest_main)
gtest_discover_tests(test_finish DISCOVERY_TIMEOUT 60)
