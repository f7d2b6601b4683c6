# Keys made from model answers and checked, by the real tool on documents the real office wrote. One
# process for the document cases: the office converts their documents once.
add_executable(test_keys admin/key_test.cpp)
target_link_libraries(test_keys PRIVATE quarnel_admin_ops quarnel_admin_testsupport GTest::gtest_main)
target_compile_definitions(test_keys PRIVATE QUARNEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_test(NAME test_keys COMMAND test_keys)
set_tests_properties(test_keys PROPERTIES TIMEOUT 600 LABELS office PROCESSORS 2)

# Keys filled at import, and the demo's keys checked on a first start's task documents.
add_executable(test_keys_pack admin/key_pack_test.cpp)
target_link_libraries(test_keys_pack PRIVATE quarnel_admin_ops quarnel_admin_testsupport quarnel_session
                                             GTest::gtest_main)
target_compile_definitions(test_keys_pack PRIVATE QUARNEL_ADMIN_BIN="$<TARGET_FILE:quarnel-admin>"
                                                  QUARNEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(test_keys_pack quarnel-admin)
gtest_discover_tests(test_keys_pack DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600 LABELS office)
