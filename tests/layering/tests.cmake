# The game's code stays above the platform: no system library's header in its folders.
add_test(NAME layering.game_includes_no_system_library
  COMMAND ${CMAKE_COMMAND} -DSRC=${PROJECT_SOURCE_DIR}/src -P ${CMAKE_CURRENT_LIST_DIR}/check.cmake)
