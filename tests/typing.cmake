# Typing test: the RTF reader, the comparison plan and the typing window.
add_executable(test_rtf ${CMAKE_CURRENT_LIST_DIR}/text/rtf_test.cpp)
target_link_libraries(test_rtf PRIVATE quarnel_options quarnel_text GTest::gtest_main)
gtest_discover_tests(test_rtf DISCOVERY_TIMEOUT 60)

add_executable(test_typing_plan ${CMAKE_CURRENT_LIST_DIR}/workspaces/typing_plan_test.cpp)
target_link_libraries(test_typing_plan PRIVATE quarnel_options quarnel_exam GTest::gtest_main)
gtest_discover_tests(test_typing_plan DISCOVERY_TIMEOUT 60)

add_executable(test_typing_form ${CMAKE_CURRENT_LIST_DIR}/workspaces/typing_form_test.cpp)
target_link_libraries(test_typing_form PRIVATE quarnel_options quarnel_gui_workspaces quarnel_gui_toolkit quarnel_gui_test_support
  quarnel_test_support)
gtest_discover_tests(test_typing_form DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)

# Entered from the real main window (the windows' library links the workspaces).
add_executable(test_typing_main ${CMAKE_CURRENT_LIST_DIR}/workspaces/typing_main_test.cpp)
target_link_libraries(test_typing_main PRIVATE quarnel_options quarnel_gui quarnel_gui_test_support
  quarnel_test_support)
gtest_discover_tests(test_typing_main DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
