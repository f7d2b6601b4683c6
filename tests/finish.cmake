# The final grading: the session library on real banks and a real working folder.
add_executable(test_finish ${CMAKE_CURRENT_LIST_DIR}/session/finish_test.cpp)
target_include_directories(test_finish PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(test_finish PRIVATE quarnel_session quarnel_test_support GTest::gtest_main)
gtest_discover_tests(test_finish DISCOVERY_TIMEOUT 60)

# The score report, offscreen, on a real bank.
add_executable(test_score ${CMAKE_CURRENT_LIST_DIR}/workspaces/score_test.cpp)
target_include_directories(test_score PRIVATE ${CMAKE_CURRENT_LIST_DIR}/forms)
target_link_libraries(test_score PRIVATE quarnel_gui_workspaces quarnel_test_support quarnel_gui_test_support)
gtest_discover_tests(test_score DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)

# The end of the exam through the real main window.
add_executable(test_finish_exam ${CMAKE_CURRENT_LIST_DIR}/session/finish_exam_test.cpp)
target_include_directories(test_finish_exam PRIVATE ${CMAKE_CURRENT_LIST_DIR}/forms)
target_link_libraries(test_finish_exam PRIVATE quarnel_gui quarnel_test_support quarnel_gui_test_support)
gtest_discover_tests(test_finish_exam DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
