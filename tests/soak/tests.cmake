# The soak test: its own program, so that its resident memory is its own. CTest runs 5
# simulated minutes; `krellix_soak --minutes=60` plays the full hour (900000 ticks).
add_executable(krellix_soak ${CMAKE_CURRENT_LIST_DIR}/soak_test.cpp
               ${CMAKE_CURRENT_LIST_DIR}/soak_bot.cpp ${CMAKE_CURRENT_LIST_DIR}/../support/replay.cpp)
target_compile_options(krellix_soak PRIVATE ${KRELLIX_WARNINGS} ${KRELLIX_TEST_CODE_OPTIONS})
target_include_directories(krellix_soak PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(krellix_soak PRIVATE krellix_game krellix_assets GTest::gtest)
add_test(NAME soak.five_minutes COMMAND krellix_soak --minutes=5 --gtest_filter=Soak.*)
# The limit stops a hang: a loaded machine takes minutes over what takes seconds alone.
set_tests_properties(soak.five_minutes PROPERTIES TIMEOUT 600)
# One busy minute of the same player heard through the mixer: no clipped sample.
add_test(NAME soak.busy_minute_sound COMMAND krellix_soak --gtest_filter=SoakSound.*)
set_tests_properties(soak.busy_minute_sound PROPERTIES TIMEOUT 300)
