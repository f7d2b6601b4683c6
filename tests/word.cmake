# Word-processor grader: contract tests on the in-memory model, then real documents in a real office.
add_library(quarnel_writer_testsupport STATIC office/WriterTestSupport.cpp)
target_link_libraries(quarnel_writer_testsupport PUBLIC quarnel_office_testsupport)

add_executable(word_contract_test grading/word_contract_test.cpp)
target_link_libraries(word_contract_test PRIVATE quarnel_grading quarnel_office_memory GTest::gtest_main)
add_test(NAME word_contract_test COMMAND word_contract_test)

add_executable(word_grade_test grading/word_grade_test.cpp)
target_link_libraries(word_grade_test PRIVATE quarnel_grading quarnel_writer_testsupport GTest::gtest_main)
add_test(NAME word_grade_test COMMAND word_grade_test)
set_tests_properties(word_grade_test PROPERTIES TIMEOUT 300 LABELS office PROCESSORS 2)

# The demo's task key against the grader and the administrator's tool.
add_executable(word_demo_test grading/word_demo_test.cpp)
target_link_libraries(word_demo_test PRIVATE quarnel_grading quarnel_admin_ops quarnel_admin_testsupport
                                             quarnel_test_support GTest::gtest_main)
target_compile_definitions(word_demo_test PRIVATE QUARNEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_test(NAME word_demo_test COMMAND word_demo_test)
set_tests_properties(word_demo_test PROPERTIES TIMEOUT 300 LABELS office PROCESSORS 2)

