# The Debian package, built from this tree with cpack and checked with lintian.
add_test(NAME package_lintian
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/install/package_test.sh ${CMAKE_BINARY_DIR})
set_tests_properties(package_lintian PROPERTIES TIMEOUT 600 LABELS package)

add_executable(test_privilege install/privilege_test.cpp)
target_link_libraries(test_privilege PRIVATE quarnel_common GTest::gtest_main)
gtest_discover_tests(test_privilege DISCOVERY_TIMEOUT 60)

add_executable(test_candidate_key install/candidate_key_test.cpp)
target_link_libraries(test_candidate_key PRIVATE quarnel_session quarnel_test_support GTest::gtest_main)
gtest_discover_tests(test_candidate_key DISCOVERY_TIMEOUT 60)

# The office pipe: only an office of this process is used.
add_executable(test_office_pipe install/office_pipe_test.cpp)
target_link_libraries(test_office_pipe PRIVATE quarnel_office quarnel_uno quarnel_test_support GTest::gtest_main)
gtest_discover_tests(test_office_pipe DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 400 LABELS office)

# The installed package, as root (CI): the candidate's account is kept out of every secret.
add_test(NAME install_keeps_the_candidate_out
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/install/install_test.sh ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR})
set_tests_properties(install_keeps_the_candidate_out PROPERTIES TIMEOUT 900 RUN_SERIAL ON SKIP_RETURN_CODE 77
                     LABELS "install;office")

# Links planted by the candidate while real sessions are built reach nothing outside the folder.
add_executable(test_session_race install/session_race_test.cpp)
target_link_libraries(test_session_race PRIVATE quarnel_session quarnel_test_support GTest::gtest_main)
gtest_discover_tests(test_session_race DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)

add_executable(test_init_modes install/init_modes_test.cpp)
target_link_libraries(test_init_modes PRIVATE quarnel_session quarnel_test_support GTest::gtest_main)
gtest_discover_tests(test_init_modes DISCOVERY_TIMEOUT 60)
