# Office layer: the in-memory object model, and the LibreOffice backend against a private office.
# Each office test keeps an office busy beside itself: PROCESSORS tells a parallel ctest so.
add_library(quarnel_office_testsupport STATIC office/OfficeTestSupport.cpp)
target_include_directories(quarnel_office_testsupport PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/office)
target_link_libraries(quarnel_office_testsupport PUBLIC quarnel_options quarnel_office quarnel_uno quarnel_test_display
  GTest::gtest)

add_executable(office_memory_test office/memory_object_test.cpp)
target_link_libraries(office_memory_test PRIVATE quarnel_options quarnel_office_memory GTest::gtest_main)
add_test(NAME office_memory_test COMMAND office_memory_test)

# Spreadsheet grader: contract tests on the in-memory model, then real workbooks in a real office.
add_executable(excel_contract_test grading/excel_contract_test.cpp)
target_link_libraries(excel_contract_test PRIVATE quarnel_grading quarnel_office_memory GTest::gtest_main)
add_test(NAME excel_contract_test COMMAND excel_contract_test)

add_executable(excel_grade_test grading/excel_grade_test.cpp)
target_link_libraries(excel_grade_test PRIVATE quarnel_grading quarnel_office_testsupport GTest::gtest_main)
add_test(NAME excel_grade_test COMMAND excel_grade_test)
set_tests_properties(excel_grade_test PROPERTIES TIMEOUT 300 LABELS office PROCESSORS 2)


add_executable(office_libreoffice_test office/libreoffice_test.cpp)
target_link_libraries(office_libreoffice_test PRIVATE quarnel_office_testsupport GTest::gtest_main)
add_test(NAME office_libreoffice_test COMMAND office_libreoffice_test)
set_tests_properties(office_libreoffice_test PROPERTIES TIMEOUT 300 LABELS office PROCESSORS 2)

# The visible-window cases of the three office graders need an office with windows: they start their
# own Xvfb. A windowed office is the slowest to start: they run on their own, after the parallel part of
# the suite.
add_executable(visible_grading_test grading/visible_grading_test.cpp)
target_link_libraries(visible_grading_test PRIVATE quarnel_grading quarnel_writer_testsupport
  quarnel_impress_testsupport GTest::gtest_main)
add_test(NAME visible_grading_test COMMAND visible_grading_test)
set_tests_properties(visible_grading_test PROPERTIES TIMEOUT 300 LABELS office PROCESSORS 2 RUN_SERIAL TRUE)

add_executable(office_values_test office/uno_values_test.cpp)
target_link_libraries(office_values_test PRIVATE quarnel_office quarnel_uno GTest::gtest_main)
add_test(NAME office_values_test COMMAND office_values_test)

# Word's page, table, section and shape objects over real Writer documents.
add_executable(office_writer_page_test office/writer_page_test.cpp)
target_link_libraries(office_writer_page_test PRIVATE quarnel_office_testsupport GTest::gtest_main)
add_test(NAME office_writer_page_test COMMAND office_writer_page_test)
set_tests_properties(office_writer_page_test PROPERTIES TIMEOUT 300 LABELS office PROCESSORS 2)

# An office in the Chinese locale (the set-up script makes zh_CN.UTF-8).
add_executable(office_locale_test office/locale_test.cpp)
target_link_libraries(office_locale_test PRIVATE quarnel_office_testsupport GTest::gtest_main)
add_test(NAME office_locale_test COMMAND office_locale_test)
set_tests_properties(office_locale_test PROPERTIES TIMEOUT 300 LABELS office PROCESSORS 2)

# The exam office of a run: its process record, lock files of a killed office, the profile's settings.
add_executable(office_exam_test office/exam_office_test.cpp)
target_link_libraries(office_exam_test PRIVATE quarnel_office_testsupport quarnel_test_support GTest::gtest_main)
add_test(NAME office_exam_test COMMAND office_exam_test)
set_tests_properties(office_exam_test PROPERTIES TIMEOUT 400 LABELS office PROCESSORS 2)
