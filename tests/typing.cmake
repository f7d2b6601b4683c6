# Typing test: the RTF reader, the comparison plan and the typing window.
add_executable(test_rtf ${CMAKE_CURRENT_LIST_DIR}/text/rtf_test.cpp)
target_link_libraries(test_rtf PRIVATE quarnel_options quarnel_text GTest::gtest_main)
gtest_discover_tests(test_rtf DISCOVERY_TIMEOUT 60)
