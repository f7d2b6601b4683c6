# The Debian package, built from this tree with cpack and checked with lintian.
add_test(NAME package_lintian
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/install/package_test.sh ${CMAKE_BINARY_DIR})
set_tests_properties(package_lintian PROPERTIES TIMEOUT 600 LABELS package)
