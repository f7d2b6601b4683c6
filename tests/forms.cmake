# The exam windows: login and resume, main window and exam clock, end-of-exam window.
add_executable(test_forms forms/login_test.cpp forms/main_test.cpp forms/exit_test.cpp
  forms/startup_test.cpp)
target_include_directories(test_forms PRIVATE ${CMAKE_CURRENT_LIST_DIR}/forms)
target_link_libraries(test_forms PRIVATE quarnel_gui quarnel_test_support quarnel_gui_test_support)
gtest_discover_tests(test_forms DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
