# The answer viewer: both modes on a real candidate database, its cell drawing, offscreen.
add_executable(test_dispanswer ${CMAKE_CURRENT_LIST_DIR}/workspaces/dispanswer_test.cpp)
target_include_directories(test_dispanswer PRIVATE ${CMAKE_CURRENT_LIST_DIR}/forms)
target_link_libraries(test_dispanswer PRIVATE quarnel_gui_workspaces quarnel_test_support quarnel_gui_test_support)
gtest_discover_tests(test_dispanswer DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
