# Installing: the package script's ways of getting what is missing.
add_test(NAME install.deps_script COMMAND ${CMAKE_CURRENT_LIST_DIR}/deps_test.sh)
set_tests_properties(install.deps_script PROPERTIES TIMEOUT 60)
