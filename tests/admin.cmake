# The administrator tool, run as an administrator runs it, on temporary installations.
add_library(quarnel_admin_testsupport STATIC admin/AdminRun.cpp)
target_link_libraries(quarnel_admin_testsupport PUBLIC quarnel_options quarnel_test_support)
target_compile_definitions(quarnel_admin_testsupport PRIVATE QUARNEL_ADMIN_BIN="$<TARGET_FILE:quarnel-admin>")
add_dependencies(quarnel_admin_testsupport quarnel-admin)

add_executable(test_admin admin/admin_test.cpp admin/pack_test.cpp admin/results_test.cpp)
target_link_libraries(test_admin PRIVATE quarnel_admin_ops quarnel_admin_testsupport GTest::gtest_main)
gtest_discover_tests(test_admin DISCOVERY_TIMEOUT 60)
