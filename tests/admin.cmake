# The administrator tool, run as an administrator runs it, on temporary installations.
add_library(quarnel_admin_testsupport STATIC admin/AdminRun.cpp)
target_link_libraries(quarnel_admin_testsupport PUBLIC quarnel_options quarnel_test_support)
target_compile_definitions(quarnel_admin_testsupport PRIVATE QUARNEL_ADMIN_BIN="$<TARGET_FILE:quarnel-admin>")
add_dependencies(quarnel_admin_testsupport quarnel-admin)

add_executable(test_admin admin/admin_test.cpp admin/candidates_test.cpp admin/pack_test.cpp admin/results_test.cpp)
target_link_libraries(test_admin PRIVATE quarnel_admin_ops quarnel_admin_testsupport GTest::gtest_main)
gtest_discover_tests(test_admin DISCOVERY_TIMEOUT 60)

# Re-grading against the graders; the workbook case starts real offices.
add_executable(test_admin_grade admin/grade_test.cpp admin/roster_office_test.cpp admin/stats_test.cpp)
target_link_libraries(test_admin_grade PRIVATE quarnel_admin_ops quarnel_admin_testsupport quarnel_grading
                                               GTest::gtest_main)
gtest_discover_tests(test_admin_grade DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS office)

# The demo, built by its script (with the office's conversions) and started once.
add_executable(test_admin_demo admin/demo_test.cpp)
target_link_libraries(test_admin_demo PRIVATE quarnel_admin_ops quarnel_session quarnel_test_support
                                              GTest::gtest_main)
target_compile_definitions(test_admin_demo PRIVATE QUARNEL_ADMIN_BIN="$<TARGET_FILE:quarnel-admin>"
                                                   QUARNEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(test_admin_demo quarnel-admin)
gtest_discover_tests(test_admin_demo DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS office)
