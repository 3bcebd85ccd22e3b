# The layout of the code: a file that drifts from .clang-format fails the suite.
find_program(KRELLIX_CLANG_FORMAT NAMES clang-format clang-format-14)
add_test(NAME format.clang_format
  COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DFORMATTER=${KRELLIX_CLANG_FORMAT}
          -P ${CMAKE_CURRENT_LIST_DIR}/check.cmake)
set_tests_properties(format.clang_format PROPERTIES TIMEOUT 300)
