# Window layer: message boxes, fixed dialogs, nested modal loops, fonts, the standard error box.
add_library(quarnel_gui_test_support STATIC ui/GuiTest.cpp)
target_include_directories(quarnel_gui_test_support PUBLIC ${CMAKE_CURRENT_LIST_DIR}/ui)
target_link_libraries(quarnel_gui_test_support PUBLIC quarnel_gui_toolkit Qt6::Test GTest::gtest)

add_executable(test_ui ui/ui_test.cpp)
target_link_libraries(test_ui PRIVATE quarnel_gui_test_support)
gtest_discover_tests(test_ui DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)


# Renders the screenshots under docs/ (run by hand: render_screens docs).
add_executable(render_screens ui/render_screens.cpp)
target_link_libraries(render_screens PRIVATE quarnel_gui quarnel_test_support Qt6::Test)

# Window titles on a real X display (a private Xvfb), as a window manager reads them.
add_executable(test_titles ui/title_test.cpp)
target_link_libraries(test_titles PRIVATE quarnel_gui_toolkit quarnel_test_display Qt6::Test GTest::gtest)
add_test(NAME test_titles COMMAND test_titles)
