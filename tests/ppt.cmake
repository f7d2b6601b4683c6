# Presentation grader: the object model over Impress and the grader, on presentations built through
# UNO in a private office, and the grader's contract on the in-memory model.
add_library(quarnel_impress_testsupport STATIC office/impress_support.cpp)
target_link_libraries(quarnel_impress_testsupport PUBLIC quarnel_office_testsupport)

add_executable(ppt_contract_test grading/ppt_contract_test.cpp)
target_link_libraries(ppt_contract_test PRIVATE quarnel_grading quarnel_office_memory GTest::gtest_main)
add_test(NAME ppt_contract_test COMMAND ppt_contract_test)

add_executable(ppt_grade_test grading/ppt_grade_test.cpp)
target_link_libraries(ppt_grade_test PRIVATE quarnel_grading quarnel_impress_testsupport GTest::gtest_main)
add_test(NAME ppt_grade_test COMMAND ppt_grade_test)
set_tests_properties(ppt_grade_test PROPERTIES TIMEOUT 300 LABELS office PROCESSORS 2)

add_executable(impress_objects_test office/impress_objects_test.cpp)
target_link_libraries(impress_objects_test PRIVATE quarnel_impress_testsupport GTest::gtest_main)
add_test(NAME impress_objects_test COMMAND impress_objects_test)
set_tests_properties(impress_objects_test PROPERTIES TIMEOUT 300 LABELS office PROCESSORS 2)

add_executable(ppt_live_test grading/ppt_live_test.cpp)
target_link_libraries(ppt_live_test PRIVATE quarnel_grading quarnel_impress_testsupport GTest::gtest_main)
add_test(NAME ppt_live_test COMMAND ppt_live_test)
set_tests_properties(ppt_live_test PROPERTIES TIMEOUT 300 LABELS office PROCESSORS 2)


# The demo's presentation task: its key against its model answer and its untouched document.
add_executable(ppt_demo_test grading/ppt_demo_test.cpp)
target_link_libraries(ppt_demo_test PRIVATE quarnel_admin_ops quarnel_office_testsupport GTest::gtest_main)
target_compile_definitions(ppt_demo_test PRIVATE QUARNEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_test(NAME ppt_demo_test COMMAND ppt_demo_test)
set_tests_properties(ppt_demo_test PROPERTIES TIMEOUT 300 LABELS office PROCESSORS 2)
