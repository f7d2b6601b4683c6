# Objective questions: the answer model on a real candidate database, and the window offscreen.
add_executable(test_select_model ${CMAKE_CURRENT_LIST_DIR}/workspaces/select_model_test.cpp)
target_link_libraries(test_select_model PRIVATE quarnel_exam quarnel_test_support GTest::gtest_main)
gtest_discover_tests(test_select_model DISCOVERY_TIMEOUT 60)

add_executable(test_select_form ${CMAKE_CURRENT_LIST_DIR}/workspaces/select_form_test.cpp)
target_link_libraries(test_select_form PRIVATE quarnel_gui_workspaces quarnel_test_support quarnel_gui_test_support)
gtest_discover_tests(test_select_form DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
