# The operation-task window: offscreen on a real candidate database (the office only asked, on the
# in-memory model), and on a real exam session with a windowed office under a private X display.
add_executable(test_floatform ${CMAKE_CURRENT_LIST_DIR}/workspaces/floatform_test.cpp)
target_link_libraries(test_floatform PRIVATE quarnel_gui_workspaces quarnel_test_support quarnel_gui_test_support
                                             quarnel_office_memory)
gtest_discover_tests(test_floatform DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)

add_library(quarnel_floatform_testsupport STATIC ${CMAKE_CURRENT_LIST_DIR}/workspaces/floatform_support.cpp)
target_include_directories(quarnel_floatform_testsupport PUBLIC ${CMAKE_CURRENT_LIST_DIR}/workspaces)
target_link_libraries(quarnel_floatform_testsupport PUBLIC quarnel_session quarnel_test_support)
target_compile_definitions(quarnel_floatform_testsupport PRIVATE QUARNEL_ADMIN_BIN="$<TARGET_FILE:quarnel-admin>"
                                                                 QUARNEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(quarnel_floatform_testsupport quarnel-admin)

add_executable(floatform_office_test ${CMAKE_CURRENT_LIST_DIR}/workspaces/floatform_office_test.cpp)
target_include_directories(floatform_office_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ui)
target_link_libraries(floatform_office_test PRIVATE quarnel_gui quarnel_floatform_testsupport
                                                    quarnel_office_testsupport Qt6::Test)
add_test(NAME floatform_office_test COMMAND floatform_office_test)
# A windowed office is the slowest to start: on its own, after the parallel part of the suite.
set_tests_properties(floatform_office_test PROPERTIES TIMEOUT 600 LABELS office PROCESSORS 2 RUN_SERIAL TRUE)

# Renders docs/floatform.png: the strip above an open workbook (run by hand: render_floatform docs).
add_executable(render_floatform ${CMAKE_CURRENT_LIST_DIR}/workspaces/floatform_screen.cpp)
target_link_libraries(render_floatform PRIVATE quarnel_gui_workspaces quarnel_floatform_testsupport
                                               quarnel_office_testsupport Qt6::Test)
