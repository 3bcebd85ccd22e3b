# The conformance cases of the saved files run in the in-process test program (the program
# runner's go with the player's-eye runs, e2e/tests.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/table.cmake)
target_sources(krellix_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/file_cases.cpp)
krellix_conformance(krellix_tests linux files)
