# The exam from login to result: the client's windows offscreen, a private office, both banks.
if(TARGET quarnel_gui AND TARGET quarnel_office_testsupport)
  add_executable(test_e2e ${CMAKE_CURRENT_LIST_DIR}/e2e/exam_e2e_test.cpp)
  target_include_directories(test_e2e PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(test_e2e PRIVATE quarnel_gui quarnel_admin_ops quarnel_test_support
    quarnel_gui_test_support quarnel_office_testsupport)
  target_compile_definitions(test_e2e PRIVATE QUARNEL_ADMIN_BIN="$<TARGET_FILE:quarnel-admin>"
    QUARNEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_dependencies(test_e2e quarnel-admin)
  gtest_discover_tests(test_e2e DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen
    TIMEOUT 600 LABELS office PROCESSORS 2)
endif()

# quarnel-admin finish on the demo with its model answers.
if(TARGET quarnel_gui AND TARGET quarnel_office_testsupport)
  add_executable(test_finish_demo ${CMAKE_CURRENT_LIST_DIR}/e2e/finish_demo_test.cpp)
  target_include_directories(test_finish_demo PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(test_finish_demo PRIVATE quarnel_gui quarnel_admin_testsupport quarnel_test_support
    quarnel_gui_test_support quarnel_office_testsupport)
  target_compile_definitions(test_finish_demo PRIVATE QUARNEL_ADMIN_BIN="$<TARGET_FILE:quarnel-admin>"
    QUARNEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_dependencies(test_finish_demo quarnel-admin)
  gtest_discover_tests(test_finish_demo DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen
    TIMEOUT 600 LABELS office PROCESSORS 2)
endif()
