# The fuzz corpora, replayed on every test run through the targets' own entry points: no
# clang needed, and every seed or past crash keeps being tried in the normal and the
# sanitizer builds.
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)
foreach(target IN LISTS krellix_fuzz_targets)
  krellix_fuzz_executable(replay_${target} ${target} ${CMAKE_CURRENT_LIST_DIR}/replay_main.cpp)
  add_test(NAME fuzz.${target}
           COMMAND replay_${target} ${CMAKE_CURRENT_LIST_DIR}/corpus/${target})
  set_tests_properties(fuzz.${target} PROPERTIES TIMEOUT 300)
endforeach()
