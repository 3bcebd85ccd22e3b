# The player's-eye runs: the real program in a real X server (Xvfb at 1920 x 1080 with the
# openbox window manager), real key events from xdotool, screenshots of the root window taken
# with ImageMagick's import, the saved files compared byte for byte.
add_executable(krellix_e2e ${CMAKE_CURRENT_LIST_DIR}/e2e_test.cpp ${CMAKE_CURRENT_LIST_DIR}/x_session.cpp)
target_compile_options(krellix_e2e PRIVATE ${KRELLIX_WARNINGS})
target_link_libraries(krellix_e2e PRIVATE GTest::gtest_main)
target_compile_definitions(krellix_e2e PRIVATE
  KRELLIX_GAME_BINARY="$<TARGET_FILE:krellix>"
  KRELLIX_BINARY_DIR="${PROJECT_BINARY_DIR}")
add_dependencies(krellix_e2e krellix)
gtest_discover_tests(krellix_e2e TEST_PREFIX e2e. DISCOVERY_TIMEOUT 60
                     PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)
